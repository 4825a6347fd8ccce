// The date picker: reading the field's date, its place under the field, and a picked day typed
// into the field ending its entry.
#include "screen/app.h"
#include "screen/gui/date_picker.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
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
    for (auto& c : cases) EXPECT_EQ(field_date(c.text), c.date) << c.text;
}

TEST(field_date, picked_dates_are_written_with_the_full_year) {
    EXPECT_EQ(picked_date_text(QDate(2008, 2, 9)), "9-FEB-2008");
    EXPECT_EQ(picked_date_text(QDate(1999, 12, 31)), "31-DEC-1999");
    EXPECT_EQ(field_date(picked_date_text(QDate(1999, 12, 31))), QDate(1999, 12, 31));
}

TEST(field_date, the_calendar_goes_under_the_field_or_left_or_above) {
    QSize cal(200, 150), frame(800, 600);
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
        picker = new date_picker(*gui, f);
        ASSERT_TRUE(picker->open());
        EXPECT_EQ(picker->selectedDate(), QDate(1999, 12, 31));
        EXPECT_TRUE(picker->isVisible());
        QPoint under = e->mapTo(&gui->frame(), QPoint(0, e->height() + 1));
        EXPECT_EQ(picker->pos(), under);
        emit picker->clicked(picker->selectedDate());
    });
    char buffer[32] = "";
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
    EXPECT_FALSE(picker.selectedDate() == QDate(2007, 1, 5));
}

}  // namespace
