// The small button beside an entry field in entry that has a look-up or holds a date: it asks
// for the look-up (the look-up key) or opens the date picker under the field. It exists only
// while its field is in entry, and there is at most one.
#pragma once

#include <QAbstractButton>
#include <QPointer>

class date_picker;
class qt_gui;
struct scr_object;

class field_lookup_button : public QAbstractButton {
public:
    // Placed right of the field's control: x = field x + width + 1, y = field y + 1, 16 by 16.
    field_lookup_button(qt_gui& gui, scr_object* field);
    ~field_lookup_button() override;
    // The one that exists, or null.
    static field_lookup_button* current();
    bool calendar_open() const;
    // A click: closes an open calendar (the field takes the focus back); else queues the look-up
    // key for a field that is not a date field, or opens the calendar for one that is.
    void press();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qt_gui& gui_;
    scr_object* field_;
    QPointer<date_picker> picker_;
};

// Makes the button for a field with a look-up or a date (deleting any other first); none for
// other fields.
void field_button_create(qt_gui& gui, scr_object* field);
// Deletes the button (and its open calendar).
void field_button_delete();
// For the data grid: closes an open calendar and hides the button.
void field_button_hide();
