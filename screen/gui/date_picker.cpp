/*
 * Turns a field's text into a date and back, and shows a calendar beside the field for picking
 * one. Opening reads the field's text, places the calendar within the main frame and selects the
 * date found. A click or activation of a day then goes back through the gui object as typed text,
 * so the field's ordinary entry rules apply.
 */
#include "screen/gui/date_picker.h"

#include "screen/gui/qt_gui.h"

#include <QLineEdit>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
const char* const months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool separator(char c) { return c == ' ' || c == '-' || c == '/'; }

// A run of digits as a number; false when there is none.
bool number(const std::string& s, size_t& i, int& value) {
    size_t start = i;
    // Six digits at most keep the value within an int. A seventh stays unread and makes field_date
    // refuse the text.
    value = 0;
    while (i < s.size() && std::isdigit((unsigned char)s[i]) && i - start < 6) value = value * 10 + (s[i++] - '0');
    return i > start;
}
}  // namespace

QDate field_date(const std::string& whole) {
    std::string s = whole.substr(0, 29);
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    int day = 0, year = 0;
    if (!number(s, i, day) || day < 1 || day > 31) return {};
    while (i < s.size() && separator(s[i])) ++i;
    // Separators are optional: "9FEB2008" reads like "9-FEB-2008". Three letters are needed and
    // later ones are ignored, so "February" matches too.
    size_t start = i;
    while (i < s.size() && std::isalpha((unsigned char)s[i])) ++i;
    if (i - start < 3) return {};
    char abbrev[4] = {0};
    for (int k = 0; k < 3; ++k) abbrev[k] = char(std::toupper((unsigned char)s[start + size_t(k)]));
    int month = 0;
    for (int k = 0; k < 12; ++k)
        if (std::strcmp(abbrev, months[k]) == 0) month = k + 1;
    if (!month) return {};
    while (i < s.size() && separator(s[i])) ++i;
    if (!number(s, i, year)) return {};
    while (i < s.size() && s[i] == ' ') ++i;
    if (i != s.size()) return {};
    // Two-digit years turn at 50: 8 becomes 2008 and 75 becomes 1975. Years from 100 to 1899 are
    // refused.
    if (year < 50) year += 2000;
    else if (year < 100) year += 1900;
    else if (year < 1900 || year > 2100) return {};
    return QDate(year, month, day);  // invalid for a day the month lacks
}

std::string picked_date_text(const QDate& date) {
    int m = date.month();
    const char* name = m >= 1 && m <= 12 ? months[m - 1] : months[0];
    return std::to_string(date.day()) + "-" + name + "-" + std::to_string(date.year());
}

QPoint picker_place(const QRect& field, const QSize& cal, const QSize& frame) {
    int x = field.x(), y = field.y() + field.height() + 1;
    // Moves the calendar left until it fits: 200 wide at x 700 in a frame of 800 gives 600.
    if (x + cal.width() > frame.width()) x = std::max(0, frame.width() - cal.width());
    // Goes above the field only if there is room there; otherwise it stays below, even if cut off.
    if (y + cal.height() > frame.height() && field.y() >= cal.height()) y = field.y() - cal.height();
    return {x, y};
}

date_picker::date_picker(qt_gui& gui, scr_object* field) : QCalendarWidget(&gui.frame()), gui_(gui), field_(field) {
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QObject::connect(this, &QCalendarWidget::clicked, this, [this](QDate d) { pick(d); });
    QObject::connect(this, &QCalendarWidget::activated, this, [this](QDate d) { pick(d); });
}

bool date_picker::open() {
    // A multi-line entry control fails this cast, so its field gets no calendar.
    auto* e = qobject_cast<QLineEdit*>(gui_.control_of(field_));
    if (!e) return false;
    QWidget* frame = parentWidget();
    // The size must be settled first, because the placement below uses it.
    resize(minimumSizeHint());
    QRect field(e->mapTo(frame, QPoint(0, 0)), e->size());
    move(picker_place(field, size(), frame->size()));
    QDate date = field_date(tvx_text(e->text()));
    if (date.isValid()) setSelectedDate(date);
    else setSelectedDate(QDate());
    show();
    raise();
    return true;
}

void date_picker::pick(const QDate& date) { gui_.type_picked(field_, picked_date_text(date)); }
