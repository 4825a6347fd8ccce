// The date picker: reading the field's date, its place under the field, a picked day typed into
// the field ending its entry, and the button beside a date or look-up field in entry.
#include "screen/app.h"
#include "screen/gui/date_picker.h"
#include "screen/gui/lookup_button.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/screen_hooks.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests the date texts and the calendar's placement as plain functions, then the picker and the
// field's button in a live entry. gui_edit_field blocks until the entry ends, so each live test
// first queues a zero-delay timer whose action runs inside that call, plays the user and brings
// the entry to an end. The return value then tells how it ended: the length of the text, or a key
// code.
TEST(field_date, reads_day_month_name_and_year) {
    struct {
        const char* text;
        QDate date;
    } cases[] = {
        {"31-DEC-99", QDate(1999, 12, 31)},   {"1/Jan/49", QDate(2049, 1, 1)},
        {"7 March 2006", QDate(2006, 3, 7)},  {"  7 march 2006   ", QDate(2006, 3, 7)},
        {"5 - feb / 50", QDate(1950, 2, 5)},  {"5-JAN-2100", QDate(2100, 1, 5)},
        {"32-JAN-2007", QDate()},             {"5-XYZ-2007", QDate()},
        {"5-JAN-1850", QDate()},              {"5-JAN-2007x", QDate()},
        {"5-JA-2007", QDate()},               {"JAN-5-2007", QDate()},
        {"", QDate()},                        {"31-FEB-2007", QDate()},
    };
    // Two-digit years turn at 50: 49 is 2049 and 50 is 1950. The month needs at least three
    // letters in any case, and 1850, trailing characters or impossible days such as 31 February
    // give an invalid date, which equals QDate().
    for (auto& c : cases) EXPECT_EQ(field_date(c.text), c.date) << c.text;
}

TEST(field_date, picked_dates_are_written_with_the_full_year) {
    EXPECT_EQ(picked_date_text(QDate(2008, 2, 9)), "9-FEB-2008");
    EXPECT_EQ(picked_date_text(QDate(1999, 12, 31)), "31-DEC-1999");
    // What the picker writes must be readable again, or reopening the calendar on a picked date
    // would lose it.
    EXPECT_EQ(field_date(picked_date_text(QDate(1999, 12, 31))), QDate(1999, 12, 31));
}

TEST(field_date, the_calendar_goes_under_the_field_or_left_or_above) {
    QSize cal(200, 150), frame(800, 600);
    // The field ends at 100 + 20 = 120 and the calendar starts one pixel lower, at 121. For the
    // field at x 700 the frame leaves 800 - 200 = 600. For the field at y 500 the calendar would
    // end at 521 + 150 = 671, beyond 600, so it goes above, at 500 - 150 = 350. If neither side
    // has room it stays below, and x does not go under 0.
    EXPECT_EQ(picker_place(QRect(100, 100, 80, 20), cal, frame), QPoint(100, 121));
    EXPECT_EQ(picker_place(QRect(700, 100, 80, 20), cal, frame), QPoint(600, 121));    // moved left
    EXPECT_EQ(picker_place(QRect(100, 500, 80, 20), cal, frame), QPoint(100, 350));    // above the field
    EXPECT_EQ(picker_place(QRect(100, 100, 80, 20), cal, QSize(150, 200)), QPoint(0, 121));  // no room left
    EXPECT_EQ(picker_place(QRect(100, 100, 80, 20), cal, QSize(800, 200)), QPoint(100, 121));  // no room above
}

class date_picker_test : public qt_window_test {
protected:
    void SetUp() override {
        open_window(10, 40, "Dates");
    }
};

TEST_F(date_picker_test, opens_on_the_fields_date_and_types_the_picked_day) {
    scr_object* f = sobj_create(SK_ENTRY, w, 0, 0, 1, 12, 2, 1, 0, 0, 0);
    gui_sobj_show(f, "31-DEC-99", 0, 0);
    auto* e = qobject_cast<QLineEdit*>(gui->control_of(f));
    ASSERT_NE(e, nullptr);
    date_picker* picker = nullptr;
    QTimer::singleShot(0, qApp, [&] {
        // Created on the heap because it has to outlive this action; the test deletes it once the
        // entry has returned.
        picker = new date_picker(*gui, f);
        ASSERT_TRUE(picker->open());
        EXPECT_EQ(picker->selectedDate(), QDate(1999, 12, 31));
        EXPECT_TRUE(picker->isVisible());
        // Mapped into the frame's coordinates, since the picker's position is relative to the
        // frame and the field's is not.
        QPoint under = e->mapTo(&gui->frame(), QPoint(0, e->height() + 1));
        EXPECT_EQ(picker->pos(), under);
        // Emitting the signal takes the place of a mouse click on a day; it types the date and
        // ends the entry.
        emit picker->clicked(picker->selectedDate());
    });
    char buffer[32] = "";
    // Eleven is the length of "31-DEC-1999": the picked text replaces the old one, two-digit year
    // included.
    EXPECT_EQ(gui_edit_field(f, buffer, 12, 0), 11);
    EXPECT_STREQ(buffer, "31-DEC-1999");
    EXPECT_EQ(gui_end_key(nullptr), 0);  // ended as by Enter
    delete picker;
}

TEST_F(date_picker_test, a_field_without_a_date_preselects_nothing) {
    scr_object* f = sobj_create(SK_ENTRY, w, 0, 0, 1, 12, 2, 1, 0, 0, 0);
    gui_sobj_show(f, "5-XYZ-2007", 0, 0);
    date_picker picker(*gui, f);
    ASSERT_TRUE(picker.open());
    // The month name is unreadable, so the picker must not fall back to January for it.
    EXPECT_FALSE(picker.selectedDate() == QDate(2007, 1, 5));
}

TEST_F(date_picker_test, the_button_beside_a_date_field_opens_and_closes_the_calendar) {
    scr_object* f = sobj_create(SK_ENTRY, w, 0, SO_DATE_FIELD, 1, 12, 2, 1, 0, 0, 0);
    gui_sobj_show(f, "7 March 2006", 0, 0);
    auto* e = qobject_cast<QLineEdit*>(gui->control_of(f));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(field_lookup_button::current(), nullptr);  // only while the field is in entry
    QTimer::singleShot(0, qApp, [&] {
        field_lookup_button* b = field_lookup_button::current();
        ASSERT_NE(b, nullptr);
        // The button is 16 pixels square, one pixel to the right of the field and one below its
        // top.
        EXPECT_EQ(b->geometry(), QRect(e->x() + e->width() + 1, e->y() + 1, 16, 16));
        b->click();
        EXPECT_TRUE(b->calendar_open());
        b->click();  // a second click closes it
        EXPECT_FALSE(b->calendar_open());
        b->click();
        date_picker* picker = nullptr;
        for (auto* p : gui->frame().findChildren<date_picker*>())
            if (p->isVisible()) picker = p;
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->selectedDate(), QDate(2006, 3, 7));
        emit picker->clicked(picker->selectedDate());
    });
    char buffer[32] = "";
    // Ten is the length of "7-MAR-2006", typed by the pick in place of the longer text.
    EXPECT_EQ(gui_edit_field(f, buffer, 12, 0), 10);
    EXPECT_STREQ(buffer, "7-MAR-2006");
    EXPECT_EQ(field_lookup_button::current(), nullptr);
    EXPECT_TRUE(gui->frame().findChildren<date_picker*>().isEmpty());  // went with the button
}

TEST_F(date_picker_test, the_button_of_a_look_up_field_asks_for_the_look_up) {
    scr_object* plain = sobj_create(SK_ENTRY, w, 0, 0, 1, 12, 2, 1, 0, 0, 0);
    scr_object* f = sobj_create(SK_ENTRY, w, 0, SO_HAS_LOOKUP, 1, 12, 3, 1, 0, 0, 0);
    gui_sobj_show(plain, "", 0, 0);
    gui_sobj_show(f, "", 0, 0);
    QTimer::singleShot(0, qApp, [&] {
        ASSERT_NE(field_lookup_button::current(), nullptr);
        field_lookup_button::current()->click();
    });
    char buffer[32] = "";
    // The click ends the entry with the look-up key's code instead of a text length, which leaves
    // opening the look-up to the caller.
    EXPECT_EQ(gui_edit_field(f, buffer, 12, 0), KEY_HELP_SHIFT);
    QTimer::singleShot(0, qApp, [&] {
        EXPECT_EQ(field_lookup_button::current(), nullptr);  // a plain field has none
        // A plain field has no button to click, so a queued Enter ends the entry, and the empty
        // text gives length 0.
        key_push(13, 0);
    });
    EXPECT_EQ(gui_edit_field(plain, buffer, 12, 0), 0);
}

}  // namespace
