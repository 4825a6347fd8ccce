// Field entry in the entry control: starting text, type-ahead, end keys and their indicator,
// pasting across fields, the wheel, clicks on other fields; the context menus and commands;
// the terminal window's wheel, double and middle clicks, close request and caret.
#include "screen/app.h"
#include "screen/gui/edit_control.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/key_ring.h"
#include "tests/support/screen_hooks.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives one terminal window through real Qt events and through keys pushed into the key ring,
// then checks what the program side gets back. gui_edit_field, gui_get_key and gui_check_input
// block until something ends them, so a test either pushes its keys beforehand with ahead() or
// queues an action with soon() that runs inside the wait. The outcome of a wait is spread over the
// return value, the buffer, gui_end_key and the mouse globals, which are read after the call.
// button_test builds on the same fixture and adds push buttons and check boxes.
class entry_test : public qt_window_test {
protected:
    void SetUp() override {
        open_window(10, 40, "Entry");
    }
    // A zero timer fires only once an event loop runs, which here is the loop of the blocking call
    // that follows. Actions may therefore capture the test's locals by reference, provided the
    // wait runs before those locals go out of scope.
    static void soon(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }
    // Creates and shows an entry field at column 1. The size picks the control: one row and
    // several columns give a line edit, while several rows or a single column give a multi_edit.
    // Tests with more than one field must pass different rows, or the fields would overlap.
    scr_object* field(const char* text, int row = 1, uint32_t id = 0, int height = 1, int width = 10) {
        scr_object* o = sobj_create(SK_ENTRY, w, id, 0, height, width, row, 1, 0, 0, 0);
        gui_sobj_show(o, text, 0, 0);
        return o;
    }
    // Null when the field has a multi_edit instead of a line edit, so it suits only fields of one
    // row and more than one column.
    QLineEdit* edit(scr_object* o) { return qobject_cast<QLineEdit*>(gui->control_of(o)); }
    multi_edit* multi(scr_object* o) { return dynamic_cast<multi_edit*>(gui->control_of(o)); }
    // Pushes the keys before the wait starts. The last one has to be a key that ends the entry, or
    // the following call goes on waiting.
    static void ahead(const std::vector<int>& keys) {
        for (int k : keys) key_push(k, 0);
    }
};

TEST_F(entry_test, keys_typed_ahead_fill_the_field_and_enter_ends_it) {
    scr_object* f = field("");
    ahead({'a', 'b', 13});
    char buffer[16] = "";
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0), 2);
    EXPECT_STREQ(buffer, "ab");
    // Enter leaves the indicator at 0; the other ways to end an entry in these tests set a bit of
    // it.
    EXPECT_EQ(gui_end_key(nullptr), 0);
}

// With three rows, 13 adds a line instead of ending the entry, so KEY_END has to close it and the
// indicator is 1, not 0.
TEST_F(entry_test, a_field_of_several_rows_takes_enter_and_tab_as_text) {
    scr_object* f = field("", 1, 0, 3, 10);
    multi_edit* m = multi(f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // A line end counts two against the length: "ab", CR LF and "cd" fill 6, e and f are refused.
    ahead({'a', 'b', 13, 'c', 'd', 'e', 'f', KEY_END});
    // The counter runs on over the life of the window, so the test compares with the value before
    // the entry: two refused keys make two beeps more.
    int beeps = gui->beeps();
    char buffer[32] = "";
    EXPECT_EQ(gui_edit_field(f, buffer, 6, 0), 6);
    EXPECT_STREQ(buffer, "ab\r\ncd");
    EXPECT_EQ(gui->beeps(), beeps + 2);
    EXPECT_EQ(gui_end_key(nullptr), 1);
    // The control holds a bare line feed where the buffer gets CR LF, so lengths taken from the
    // control and from the buffer differ by one for each line end.
    EXPECT_EQ(m->toPlainText(), "ab\ncd");
    // A tab stays in the text too, and the text set by the program keeps its lines.
    ahead({9, 'x', KEY_END});
    // The entry goes on behind the text left from the first one: 6 characters, the tab and x make
    // 8. The new limit of 20 leaves room for them.
    EXPECT_EQ(gui_edit_field(f, buffer, 20, 0), 8);
    EXPECT_STREQ(buffer, "ab\r\ncd\tx");
    gui_sobj_show(f, "one\r\ntwo", 0, 0);
    EXPECT_EQ(m->toPlainText(), "one\ntwo");
}

// The width alone selects the multi_edit here. Since the field has only one row, Enter keeps its
// usual meaning and ends the entry, and no scroll bar is shown.
TEST_F(entry_test, a_field_one_column_wide_is_a_multi_line_control_that_enter_ends) {
    scr_object* f = field("", 1, 0, 1, 1);
    multi_edit* m = multi(f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    ahead({'y', 13});
    char buffer[8] = "";
    EXPECT_EQ(gui_edit_field(f, buffer, 1, 0), 1);
    EXPECT_STREQ(buffer, "y");
    EXPECT_EQ(gui_end_key(nullptr), 0);
}

TEST_F(entry_test, the_window_gives_the_focus_to_the_field_in_entry) {
    scr_object* f = field("");
    // Runs inside the wait: the focus is moved to the terminal window, pending events are worked
    // off so that any queued handover can happen, and only then is the field checked. The 13 comes
    // last because it ends the wait.
    QTimer::singleShot(0, qApp, [&] {
        gui->term_of(w)->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(edit(f)->hasFocus());
        key_push(13, 0);
    });
    char buffer[16] = "";
    // Enter on an unchanged field gives 0, with nothing stored.
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0), 0);
    // Outside a wait the window keeps it.
    gui->term_of(w)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(gui->term_of(w)->hasFocus());
}

// The first key acts on the whole starting text: a single 8 empties "abc", and a typed x leaves
// "x", not "abcx". A cleared field comes back as one blank with length 1, which sets it apart from
// the 0 of an unchanged field.
TEST_F(entry_test, unchanged_cleared_and_escaped_starting_texts) {
    struct {
        std::vector<int> keys;
        int options;
        int want;
        const char* buffer;  // when want > 0
        const char* shown;   // the field afterwards
    } cases[] = {
        {{13}, 0, 0, "", "abc"},                    // unchanged: nothing
        {{13}, 0x1, 3, "abc", "abc"},               // unchanged but asked for
        {{8, 13}, 0, 1, " ", ""},                   // cleared: one blank
        {{'x', 27}, 0, -1, "", "abc"},              // Escape restores
        {{'x', KEY_PAGEUP}, 0, KEY_PAGEUP, "", "abc"},
        {{'x', KEY_END}, 0, 1, "x", "x"},           // finish keeps the typing
    };
    for (auto& c : cases) {
        // Each row gets a new field and deletes it at the end, so typing kept by one row cannot
        // become the starting text of the next.
        scr_object* f = field("abc");
        ahead(c.keys);
        char buffer[16] = "";
        EXPECT_EQ(gui_edit_field(f, buffer, 10, c.options), c.want) << c.keys.size() << " " << c.options;
        if (c.want > 0) {
            EXPECT_STREQ(buffer, c.buffer);
        }
        EXPECT_EQ(tvx_text(edit(f)->text()), c.shown);
        sobj_delete(f);
    }
}

// With the window flag 0x40000 off, Left and Up drop the typing and return their own code with
// indicator 0. With it on, they return the length 1 and only the indicator tells the key: 8 for
// Up, 16 for Left, 32 for Right, 256 for back tab. Down and Page Down keep the typing even with
// the flag off.
TEST_F(entry_test, end_keys_keep_the_typing_only_where_the_window_keeps_edits) {
    struct {
        int key;
        bool keeps;
        int want, indicator;
    } cases[] = {
        {KEY_DOWN, false, 1, 4},     {KEY_LEFT, false, KEY_LEFT, 0},   {KEY_LEFT, true, 1, 16},
        {KEY_RIGHT, true, 1, 32},    {KEY_UP, true, 1, 8},              {KEY_BACKTAB, true, 1, 256},
        {KEY_UP, false, KEY_UP, 0},  {KEY_PAGEDOWN, false, 1, 1},
    };
    for (auto& c : cases) {
        // The window is shared by all rows, so the flag is set or cleared each time; otherwise a
        // row would inherit it from the one before.
        if (c.keeps) w->flags |= 0x40000;
        else w->flags &= ~0x40000u;
        scr_object* f = field("abc");
        ahead({'x', c.key});
        char buffer[16] = "";
        EXPECT_EQ(gui_edit_field(f, buffer, 10, 0), c.want) << c.key << " " << c.keeps;
        EXPECT_EQ(gui_end_key(nullptr), c.indicator) << c.key << " " << c.keeps;
        // A positive result means the typed x was taken and stays in the field. For a key code the
        // starting text is back.
        EXPECT_EQ(tvx_text(edit(f)->text()), c.want > 0 ? "x" : "abc");
        sobj_delete(f);
    }
}

TEST_F(entry_test, a_function_key_after_typing_returns_the_text_and_the_key) {
    scr_object* f = field("");
    ahead({'z', KEY_FKEY_BASE + 5});
    char buffer[16] = "";
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0), 1);
    int fkey = 0;
    // The indicator 512 says that a function key ended the entry, and the key itself comes back
    // through the pointer. The return value stays free for the text length, 1 for "z".
    EXPECT_EQ(gui_end_key(&fkey), 512);
    // Only the low 16 bits are compared, so the test does not depend on what the upper half of the
    // int holds.
    EXPECT_EQ(uint16_t(fkey), KEY_FKEY_BASE + 5);
}

TEST_F(entry_test, keys_typed_during_the_wait_and_tab_or_escape) {
    scr_object* f = field("");
    // These keys go straight to the control as Qt key events and not through the key ring, so the
    // control's own handling of Tab is covered too.
    soon([&] {
        QTest::keyClicks(edit(f), "hi");
        QTest::keyClick(edit(f), Qt::Key_Tab);
    });
    char buffer[16] = "";
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0), 2);
    EXPECT_STREQ(buffer, "hi");
    // Nothing is typed in this second entry, and the result is the code of the key, not a length.
    soon([&] { QTest::keyClick(edit(f), Qt::Key_Tab, Qt::ShiftModifier); });
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0), KEY_BACKTAB);
}

// The paste into the first field outlasts its call: the lines not yet used are handed to the
// entries that follow. CR LF and a bare line feed each count as one line end.
TEST_F(entry_test, pasted_lines_fill_consecutive_fields) {
    scr_object* f1 = field("", 1), *f2 = field("", 2), *f3 = field("", 3);
    QGuiApplication::clipboard()->setText("one\r\ntwo\nthree");
    soon([&] { EXPECT_TRUE(gui->command(w, f1, CMD_PASTE)); });
    char buffer[16] = "";
    EXPECT_EQ(gui_edit_field(f1, buffer, 10, 0), 3);
    EXPECT_STREQ(buffer, "one");
    // No key is pushed and no action queued for this call; the pasted "two" and its line end fill
    // and finish the field alone.
    EXPECT_EQ(gui_edit_field(f2, buffer, 10, 0), 3);
    EXPECT_STREQ(buffer, "two");
    // "three" has no line end behind it, so the text arrives but the entry stays open until this
    // Return.
    soon([&] { QTest::keyClick(edit(f3), Qt::Key_Return); });
    EXPECT_EQ(gui_edit_field(f3, buffer, 10, 0), 5);
    EXPECT_STREQ(buffer, "three");
}

TEST_F(entry_test, the_wheel_moves_between_fields_or_gives_up_and_down) {
    // The inner action copies f and delta. It runs after this lambda has returned, when references
    // to its parameters would no longer be valid.
    auto wheel = [&](scr_object* f, int delta) {
        soon([=, this] {
            // 120 units are one notch of a usual wheel; a positive value turns it away from the
            // user, that is, up.
            QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(edit(f), &e);
        });
    };
    scr_object* f = field("abc");
    char buffer[16] = "";
    wheel(f, -120);
    // Option 0x1 asks for unchanged text as well, hence the 3 of "abc". With options 0, the turn
    // up gives KEY_BACKTAB, and option 0x20 turns both directions into plain Up and Down.
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0x1), 3);  // on to the next field
    wheel(f, 120);
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0), KEY_BACKTAB);
    wheel(f, -120);
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0x20), KEY_DOWN);  // keep-default: unchanged, the key alone
    wheel(f, 120);
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0x20), KEY_UP);
}

TEST_F(entry_test, clicking_another_field_ends_the_entry_with_the_clicked_object) {
    scr_object* f1 = field("abc", 1), *f2 = field("", 4, 77);
    soon([&] {
        QTest::keyClicks(edit(f1), "x");
        // The event carries the mouse as its reason, which separates a click from a focus change
        // made by Tab or by the program.
        QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);  // the click's focus change
        QApplication::sendEvent(edit(f2), &click);
    });
    char buffer[16] = "";
    EXPECT_EQ(gui_edit_field(f1, buffer, 10, 0), KEY_MOUSE_POS);
    // The globals describe the clicked field, not the one in entry: id 77 and row 4 are the values
    // f2 was created with.
    EXPECT_EQ(mouse_obj_id, 77);
    EXPECT_EQ(mouse_row, 4);
    EXPECT_EQ(tvx_text(edit(f1)->text()), "abc");  // the typing is dropped
}

TEST_F(entry_test, closing_the_input_window_ends_the_wait_as_interrupted) {
    scr_object* f = field("");
    soon([&] { gui->term_of(w)->frame->close(); });
    char buffer[16] = "";
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0), KEY_INTERRUPTED);
    EXPECT_TRUE(w->flags & SW_CLOSE_REQUESTED);
    EXPECT_EQ(interrupt_state, -1);
    // Closing is only a request: the frame stays on the screen, and the program learns of it from
    // the return code, the window flag and interrupt_state.
    EXPECT_TRUE(gui->term_of(w)->frame->isVisible());
}

// Gives label and enabled state in menu order. Separators are left out, so the expected lists name
// commands only.
std::vector<std::pair<std::string, bool>> items(QMenu* menu) {
    std::vector<std::pair<std::string, bool>> out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) out.emplace_back(a->text().toStdString(), a->isEnabled());
    return out;
}

TEST_F(entry_test, context_menus_during_entry_and_outside) {
    scr_object* f = field("abc");
    scr_object* t = sobj_create(SK_TEXT, w, 0, 0, 1, 5, 6, 1, 0, 0, 0);
    gui_sobj_show(t, "Label", 0, 0);
    std::vector<std::pair<std::string, bool>> during;
    soon([&] {
        // The menu is built during the wait because its entries depend on it. The caller owns the
        // menu, so the items are copied out before it is deleted.
        QMenu* menu = gui->edit_menu(f);
        during = items(menu);
        delete menu;
        EXPECT_TRUE(gui->command(w, f, CMD_FINISH));
    });
    char buffer[16] = "";
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0x1), 3);
    EXPECT_EQ(gui_end_key(nullptr), 1);  // finish
    std::vector<std::pair<std::string, bool>> want = {{"Cut", true},  {"Copy", true},      {"Paste", true},
                                                      {"Help", true}, {"OK/Finish", true}, {"Cancel", true}};
    EXPECT_EQ(during, want);
    QMenu* outside = gui->term_menu(w, t);
    // Outside a wait, Copy is greyed even though the menu was asked for over the label, and the
    // editing entries are absent.
    EXPECT_EQ(items(outside), (std::vector<std::pair<std::string, bool>>{{"Copy", false}, {"Close", true}}));
    delete outside;
    // Not enabled now: beeps and does nothing.
    EXPECT_FALSE(gui->command(w, f, CMD_CANCEL));
    // Copy of a text while a wait runs.
    soon([&] {
        // The copy works on the label while the field stays in entry. The cancel follows because
        // it ends the wait, with the same -1 as Escape.
        EXPECT_TRUE(gui->command(w, t, CMD_COPY));
        EXPECT_TRUE(gui->command(w, f, CMD_CANCEL));
    });
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0), -1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Label");
}

TEST_F(entry_test, wheel_over_a_grid_or_while_buttons_wait) {
    scr_object* grid = sobj_create(SK_GRID, w, 5, 0, 4, 20, 2, 2, 0, 0, 0);
    gui_sobj_show(grid, nullptr, 0, 0);
    // With cells of 7 by 20 pixels, the point (2, 150) lies in column 0 of row 7. The grid covers
    // rows 2 to 5 from column 2 on, so the point is outside it.
    QPoint over = gui->object_rect(grid).center(), away(2, 150);
    auto turn = [&](QPoint at, int delta) {
        QWheelEvent e(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(gui->term_of(w), &e);
    };
    // No wait runs in this test, so the mode is set by hand. It is a global and is put back to 0
    // at the end, or later tests would start with it.
    input_mode = IM_BUTTONS | IM_MOUSE_POS;
    // Over the grid a turn gives one key for each 120 units: 240 gives two and -480 gives four.
    // -600 would be five but stops at four, and -100, less than a notch, still gives one. Away
    // from the grid the keys are -9 and -10 instead.
    struct {
        QPoint at;
        int delta;
        std::vector<int> keys;
    } cases[] = {
        {over, -480, {-8, -8, -8, -8}}, {over, -600, {-8, -8, -8, -8}}, {over, -100, {-8}},
        {over, 240, {-7, -7}},          {away, -120, {-9}},              {away, 120, {-10}},
    };
    for (auto& c : cases) {
        turn(c.at, c.delta);
        // Draining also empties the ring, so the next row sees only its own keys.
        EXPECT_EQ(drain_key_ring(), c.keys) << c.delta;
    }
    // With this window flag the turn is no longer split into up and down keys: one KEY_WHEEL
    // arrives, and the object and direction are left in mouse_obj_id and wheel_dir.
    w->flags |= 0x100;  // scrolls as a whole
    turn(over, 120);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{KEY_WHEEL});
    EXPECT_EQ(mouse_obj_id, 5);
    EXPECT_EQ(wheel_dir, 1);
    // In field entry, a turn over the terminal window leaves no key in the ring.
    input_mode = IM_EDIT;
    turn(over, 120);
    EXPECT_TRUE(drain_key_ring().empty());
    input_mode = 0;
}

TEST_F(entry_test, double_and_middle_clicks_of_the_terminal_window) {
    scr_object* t = sobj_create(SK_TEXT, w, 0, 0, 1, 5, 3, 2, 0, 0, 0);
    gui_sobj_show(t, "Label", 0, 0);
    QPoint at = gui->object_rect(t).center();
    soon([&] { QTest::mouseClick(gui->term_of(w), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5)); });
    EXPECT_EQ(gui_get_key(w, 0), 0);  // Enter
    QTest::mouseDClick(gui->term_of(w), Qt::LeftButton, Qt::NoModifier, at);
    std::vector<int> keys = drain_key_ring();
    // Stops the test here if the ring was empty, since back() on an empty vector is undefined.
    ASSERT_FALSE(keys.empty());
    // Only the last key is checked, so keys from the single presses of the double click may come
    // before it.
    EXPECT_EQ(keys.back(), KEY_TEXT_DBLCLICK);
    EXPECT_EQ(mouse_row, 3);
    EXPECT_TRUE(dblclick_pending);
}

TEST_F(entry_test, the_caret_is_one_cell_placed_by_row_and_column) {
    gui_caret_on(w);
    auto* t = gui->term_of(w);
    ASSERT_NE(t->caret_widget, nullptr);
    EXPECT_EQ(t->caret_widget->geometry(), QRect(0, 0, 7, 20));
    gui_caret_move(w, 3, 5);
    // Column 5 times 7 pixels is 35 and row 3 times 20 is 60. The next move asks for row 50, so x
    // becomes 6 times 7, 42, while y stays at 60.
    EXPECT_EQ(t->caret_widget->pos(), QPoint(35, 60));
    gui_caret_move(w, 50, 6);  // the row lies outside: only the column moves
    EXPECT_EQ(t->caret_widget->pos(), QPoint(42, 60));
    scr_window* other = win_create_at(nullptr, 0, 5, 10, 0, 0);
    gui_win_show(other, "Other", 1);
    // There is one caret for all windows: placing it in the second window removes the widget of
    // the first.
    gui_caret_move(other, 1, 1);  // takes the caret
    EXPECT_EQ(t->caret_widget, nullptr);
    EXPECT_NE(gui->term_of(other)->caret_widget, nullptr);
    gui_caret_off(nullptr);
    EXPECT_EQ(gui->term_of(other)->caret_widget, nullptr);
}

TEST_F(entry_test, help_texts_are_tooltips) {
    scr_object* f = sobj_create(SK_ENTRY, w, 0, 0, 1, 10, 1, 1, 0, 0, 0);
    std::string long_help(100, 'h');
    // The object is built by hand instead of with field(), because the help text is set between
    // creating and showing it. Of its 100 characters the tooltip keeps 79.
    sobj_set_help(f, long_help.c_str(), 1);
    gui_sobj_show(f, "", 0, 0);
    EXPECT_EQ(edit(f)->toolTip().size(), 79);
}

}  // namespace

namespace {

class button_test : public entry_test {
protected:
    // A button is one row high and eight columns wide, so two in the same row need starting
    // columns at least eight apart.
    scr_object* button(uint32_t id, uint32_t flags, const char* caption, int row = 6, int col = 1) {
        scr_object* b = sobj_create(SK_BUTTON, w, id, flags, 1, 8, row, col, 0, 0, 0);
        gui_sobj_show(b, caption, 0, 0);
        return b;
    }
    QWidget* control(scr_object* o) { return gui->control_of(o); }
};

TEST_F(button_test, clicking_a_button_during_the_choice_returns_it) {
    scr_object* first = button(11, 0, "First", 6, 1);
    scr_object* second = button(12, 0, "Second", 6, 12);
    soon([&] { QTest::mouseClick(control(second), Qt::LeftButton); });
    EXPECT_EQ(gui_get_key(w, 0), KEY_BUTTON);
    EXPECT_EQ(mouse_obj_id, 12);
    // The clicked button also becomes the window's focus object, and the mask 0x1C00 (0x400, 0x800
    // and 0x1000 together) must be clear on the other one.
    EXPECT_EQ(w->focus, second);
    EXPECT_FALSE(first->flags & 0x1C00);
}

TEST_F(button_test, the_default_button_is_chosen_and_keys_end_the_choice) {
    button(11, 0, "First", 6, 1);
    scr_object* def = button(12, 0x1000, "Default", 6, 12);
    soon([&] { QTest::keyClick(gui->term_of(w), Qt::Key_Return); });
    // Return gives 0 as Enter does and not KEY_BUTTON, so the chosen button has to be read from
    // w->focus; it also carries 0x400.
    EXPECT_EQ(gui_get_key(w, 0), 0);
    EXPECT_EQ(w->focus, def);
    EXPECT_TRUE(def->flags & 0x400);
}

TEST_F(button_test, without_buttons_the_window_waits_for_a_key) {
    soon([&] { QTest::keyClick(gui->term_of(w), Qt::Key_F4); });
    EXPECT_EQ(gui_get_key(w, 0), KEY_END);
}

TEST_F(button_test, the_context_menu_offers_at_most_25_buttons_and_clicks_them) {
    std::vector<scr_object*> buttons;
    // Ids run from 100 to 129 in three columns of ten rows, starting at columns 1, 10 and 19, so
    // the buttons do not overlap.
    for (int i = 0; i < 30; ++i) buttons.push_back(button(uint32_t(100 + i), 0, "B", i % 10, 1 + 9 * (i / 10)));
    size_t offered = 0;
    soon([&] {
        QMenu* menu = gui->term_menu(w, nullptr);
        offered = gui->menu_buttons().size();
        EXPECT_EQ(menu->actions().size(), 25 + 1 + 1);  // buttons, separator, Close
        delete menu;
        // CMD_BUTTON + n picks by position, counted from 0: 3 is the fourth button, with id 103.
        // The choice still works after the menu has been deleted.
        EXPECT_TRUE(gui->command(w, nullptr, CMD_BUTTON + 3));
    });
    EXPECT_EQ(gui_get_key(w, 0), KEY_BUTTON);
    EXPECT_EQ(offered, 25u);
    EXPECT_EQ(mouse_obj_id, 103);
}

TEST_F(button_test, the_ok_button_of_a_confirm_window_ends_field_entry_with_the_text) {
    scr_object* f = field("");
    scr_object* ok = button(0x7F000001, 0x100000, "OK", 6, 1);
    scr_object* plain = button(5, 0, "Plain", 6, 12);
    // The plain button is clicked before OK on purpose: had it ended the entry, mouse_obj_id would
    // hold 5 and not the id of the OK button.
    soon([&] {
        QTest::keyClicks(edit(f), "yes");
        QTest::mouseClick(control(plain), Qt::LeftButton);  // not offered during field entry
        QTest::mouseClick(control(ok), Qt::LeftButton);
    });
    char buffer[16] = "";
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0), 3);
    EXPECT_STREQ(buffer, "yes");
    EXPECT_EQ(gui_end_key(nullptr), 2);
    EXPECT_EQ(mouse_obj_id, int32_t(0x7F000001));
}

}  // namespace

namespace {

// Space and clicks are only reported to the caller. The box keeps its state until the program sets
// the flag and calls gui_sobj_modify, which brings the control into line.
TEST_F(button_test, check_boxes_answer_keys_and_clicks_without_toggling_themselves) {
    scr_object* box = sobj_create(SK_CHECK, w, 21, 0, 1, 10, 2, 1, 0, 0, 0);
    gui_sobj_show(box, "Paid", 0, 0);
    auto* cb = qobject_cast<QAbstractButton*>(control(box));
    ASSERT_NE(cb, nullptr);
    soon([&] { QTest::keyClick(cb, Qt::Key_Space); });
    EXPECT_EQ(gui_check_input(box), ' ');
    // Aims at the left end, where a check box draws its indicator; without a position the click
    // would go to the middle of the widget.
    soon([&] { QTest::mouseClick(cb, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4)); });
    EXPECT_EQ(gui_check_input(box), KEY_BUTTON);
    EXPECT_EQ(mouse_obj_id, 21);
    EXPECT_FALSE(cb->isChecked());
    box->flags |= 0x800;
    gui_sobj_modify(box, SOM_SET, SO_CHOSEN, -1, -1, 0, 0, nullptr);
    EXPECT_TRUE(cb->isChecked());
    key_push(13, 0);  // typed ahead
    EXPECT_EQ(gui_check_input(box), KEY_ENTER);
}

}  // namespace

namespace {

TEST_F(entry_test, another_terminal_window_cannot_be_activated_while_a_field_waits) {
    scr_object* f = field("");
    scr_window* other = win_create_at(nullptr, 0, 5, 10, 12, 0);
    gui_win_show(other, "Other", 1);
    // Makes w the input window again after the second window has been shown, so that the entry
    // runs in w.
    gui_set_input_window(w, 0);
    QMdiSubWindow* mine = gui->term_of(w)->frame;
    QMdiSubWindow* theirs = gui->term_of(other)->frame;
    QMdiSubWindow* active_after = nullptr;
    soon([&] {
        gui->frame().mdi()->setActiveSubWindow(theirs);
        // The second timer fires on a later pass of the event loop, which leaves time for the
        // activation to be undone. The active window is noted before Return, because Return ends
        // the wait.
        QTimer::singleShot(0, qApp, [&] {
            active_after = gui->frame().mdi()->activeSubWindow();
            QTest::keyClick(edit(f), Qt::Key_Return);
        });
    });
    char buffer[16] = "";
    EXPECT_EQ(gui_edit_field(f, buffer, 10, 0), 0);
    EXPECT_EQ(active_after, mine);
}

}  // namespace
