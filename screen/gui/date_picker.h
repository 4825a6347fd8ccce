// The date picker: a month calendar under a date field being entered. It opens on the date
// the field holds; picking a day types that date into the field ("9-FEB-2008") and ends the
// field's entry.
#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>

class qt_gui;
struct scr_object;

// Reads a field's date: a day, a month name (its first three letters), a year, separated by
// blanks, "-" or "/". An invalid date when the text is not one.
QDate field_date(const std::string& text);
// The date as typed into a field: day, month abbreviation and full year joined by hyphens.
std::string picked_date_text(const QDate& date);
// The calendar's top-left corner in the main frame's client area (of size `frame`) for a field
// whose control covers `field` there.
QPoint picker_place(const QRect& field, const QSize& calendar, const QSize& frame);

class date_picker : public QCalendarWidget {
public:
    date_picker(qt_gui& gui, scr_object* field);
    // Places, preselects and shows the calendar; false when it cannot be shown.
    bool open();
    // A day was picked: types it into the field and ends the entry.
    void pick(const QDate& date);

private:
    qt_gui& gui_;
    scr_object* field_;
};
