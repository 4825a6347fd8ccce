// Keyboard macros: recording in the running program from the "Keyboard Macros" dialog, storing
// in the user's settings, loading at start and replaying into a field; what is typed into a
// password-echo field is never recorded.
#include "platform/registry/keystore.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/macros.h"
#include "screen/screen.h"
#include "screen/shell.h"
#include "screen/user_settings.h"
#include "shell/dialog_box.h"
#include "shell/macros.h"
#include "tests/gui/dialog_session.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/support.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {


// These tests drive the keyboard macro feature end to end: a macro_dialog starts a recording, keys
// typed into a live field fill macro_capture_buf, and opening a dialog again ends the recording
// and writes it to the user's settings. From there settings_from_registry loads it back, and the
// function key replays it. The tests share global state (macro_capturing, macro_capture_buf,
// macro_list, shell_calls), which the fixture resets around each test. A few set macro_capturing
// directly to skip the dialog step.
constexpr int SHIFT = 1, CTRL = 2;
// Function key n has the code 111 + n, so F3 is 114 and F12 is 123.
int vk_f3() { return 111 + 3; }

class macros_test : public qt_window_test {
protected:
    dialog_session session;
    // Copied when the fixture is constructed, so before SetUp runs macros_install; TearDown puts
    // this copy back so that a test's shell_calls do not reach the next one.
    shell_services saved = shell_calls;
    void SetUp() override {
        open_window(10, 40, "Macros");
        macro_reset();
        macros_install();
    }
    void TearDown() override {
        macro_reset();
        shell_calls = saved;
        qt_window_test::TearDown();
    }
    // Queues the action for the next turn of the event loop. It has to be queued before a blocking
    // call such as gui_edit_field, which then runs it while it waits.
    static void soon(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }
    scr_object* field(int row, uint32_t flags = 0) {
        scr_object* o = sobj_create(SK_ENTRY, w, 0, 0, 1, 10, row, 1, 0, 0, 0);
        // The flags go in before the object is shown, so that its control is made to match them,
        // for example with password echo.
        o->flags |= flags;
        gui_sobj_show(o, "", 0, 0);
        return o;
    }
    // Gives null when the object's control is not a QLineEdit; the callers use the result
    // unchecked, so pass entry fields only.
    QLineEdit* edit(scr_object* o) { return qobject_cast<QLineEdit*>(gui->control_of(o)); }
    // Enters the field while the keys are typed into its control.
    std::string type_into(scr_object* f, const char* text) {
        // The typing is queued first because gui_edit_field returns only once the Return key ends
        // the field. Its result is the number of characters entered, 2 for "ab".
        soon([this, f, text] {
            QTest::keyClicks(edit(f), text);
            QTest::keyClick(edit(f), Qt::Key_Return);
        });
        char buffer[16] = "";
        EXPECT_EQ(gui_edit_field(f, buffer, 10, 0), int(std::string(text).size()));
        return buffer;
    }
    static std::string stored(const char* name) {
        std::string v;
        // The marker tells a missing value from one stored as an empty string.
        return ks_get(ks_root::current_user, settings_key, name, v) ? v : "<none>";
    }
};

TEST_F(macros_test, a_macro_captured_as_macro_sf3_replays_into_a_field) {
    {
        macro_dialog d;
        // Three groups of twelve function keys: rows 0 to 11 with Shift, 12 to 23 with Ctrl, 24 to
        // 35 with both. Row 2 is therefore Shift+F3 and row 12 Ctrl+F1.
        ASSERT_EQ(d.list()->count(), 36);
        EXPECT_EQ(d.list()->item(2)->text(), "SHIFT-F3");
        EXPECT_EQ(d.list()->item(12)->text(), "CTRL-F1");
        EXPECT_EQ(d.list()->item(35)->text(), "CTRL/SHIFT-F12");
        // An entry packs the key code with the modifier bits times 256: 114 + 1 * 256 = 370 for
        // Shift+F3.
        EXPECT_EQ(d.list()->item(2)->data(Qt::UserRole).toInt(), vk_f3() + 256);
        d.list()->setCurrentRow(2);
        d.button(MACRO_CAPTURE)->click();
        EXPECT_EQ(d.QDialog::result(), int(QDialog::Accepted));
    }
    // macro_capturing holds the list row plus one, so row 2 gives 3 and 0 is left to mean that
    // nothing is being recorded.
    EXPECT_EQ(macro_capturing, 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("To finish capturing the keyboard macro", 0), 0u);

    EXPECT_EQ(type_into(field(1), "ab"), "ab");
    // The Return that ends the field is recorded too, as 0.
    EXPECT_EQ(macro_capture_buf, (std::vector<int16_t>{'a', 'b', 0}));
    {
        macro_dialog d;  // opening again finishes the capture
        EXPECT_EQ(macro_capturing, 0);
        EXPECT_EQ(d.list()->currentRow(), 2);
        EXPECT_EQ(d.keys()->toPlainText(), "'a' 'b' ENTER");
        EXPECT_EQ(boxes.back(), "Keyboard macro capture finished.");
    }
    // The keys are stored as decimal codes joined by commas: 'a' is 97, 'b' is 98 and Enter is 0.
    EXPECT_EQ(stored("macro_sf3"), "97,98,0");

    // A later run loads it from the settings and Shift+F3 types it into the field.
    macro_reset();
    settings_from_registry();
    ASSERT_NE(macro_find(vk_f3(), SHIFT), nullptr);
    scr_object* g = field(3);
    // Only the macro key is pressed. The recorded 0 acts as the Enter that ends the field; without
    // it gui_edit_field would go on waiting.
    soon([&] { QTest::keyClick(edit(g), Qt::Key_F3, Qt::ShiftModifier); });
    char buffer[16] = "";
    EXPECT_EQ(gui_edit_field(g, buffer, 10, 0), 2);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(key_ring_read, key_ring_write);  // the Enter ended the field, nothing left over
}

TEST_F(macros_test, keys_typed_into_a_password_field_are_not_recorded) {
    // Entry 1 is Shift+F1, hence the name macro_sf1 checked at the end.
    macro_capturing = 1;
    scr_object* secret = field(1, SO_PASSWORD_ECHO);
    EXPECT_EQ(edit(secret)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(type_into(secret, "pw"), "pw");
    // Not even the Return that left the password field is recorded, while the next, ordinary field
    // is recorded in the same session.
    EXPECT_TRUE(macro_capture_buf.empty());
    EXPECT_EQ(type_into(field(2), "x"), "x");
    EXPECT_EQ(macro_capture_buf, (std::vector<int16_t>{'x', 0}));
    {
        macro_dialog d;
    }
    EXPECT_EQ(stored("macro_sf1"), "120,0");
}

TEST_F(macros_test, recording_limits_cancels_and_beeps) {
    macro_capturing = 1;
    // Keys past the 200th are dropped, and the recording stays on.
    for (int i = 0; i < 250; ++i) macro_capture_key('a' + i % 26);
    EXPECT_EQ(macro_capture_buf.size(), 200u);

    macro_capture_buf.clear();
    macro_capture_key('q');
    // This code ends the recording and discards what was gathered, here the 'q'.
    macro_capture_key(-26);  // a push button clicked
    EXPECT_EQ(macro_capturing, 0);
    EXPECT_TRUE(macro_capture_buf.empty());
    EXPECT_EQ(boxes.back(), "Keyboard Macro Capture Cancelled!");

    // A macro key pressed while recording only beeps.
    macro_define(vk_f3(), CTRL, {'z'});
    macro_capturing = 5;
    int beeps = gui->beeps();
    scr_object* f = field(1);
    soon([&] {
        QTest::keyClick(edit(f), Qt::Key_F3, Qt::ControlModifier);
        QTest::keyClick(edit(f), Qt::Key_Return);
    });
    char buffer[16] = "";
    gui_edit_field(f, buffer, 10, 0);
    EXPECT_EQ(gui->beeps(), beeps + 1);
    // Only the closing Enter is recorded: the macro key itself leaves no code, and its 'z' reaches
    // neither the buffer nor the field.
    EXPECT_EQ(macro_capture_buf, std::vector<int16_t>{0});
    EXPECT_EQ(tvx_text(edit(f)->text()), "");

    // Finishing with nothing recorded deletes the entry's macro.
    macro_store(vk_f3(), SHIFT, {'k'});
    EXPECT_EQ(stored("macro_sf3"), "107");
    // Entry 3 is Shift+F3, the macro just stored, and the empty buffer makes the dialog remove it
    // from both memory and settings.
    macro_capturing = 3;
    macro_capture_buf.clear();
    { macro_dialog d; }
    EXPECT_EQ(macro_find(vk_f3(), SHIFT), nullptr);
    EXPECT_EQ(stored("macro_sf3"), "<none>");
}

TEST_F(macros_test, the_loader_takes_only_well_formed_names) {
    // The empty element between the commas is skipped, not read as 0, which would mean Enter; the
    // result is 65, 66.
    ks_set(ks_root::current_user, settings_key, "macro_sf3", "65,,66");
    // Refused because there is no F17; the next name is refused for the extra character after its
    // number.
    ks_set(ks_root::current_user, settings_key, "macro_sf17", "1");
    ks_set(ks_root::current_user, settings_key, "macro_sf3x", "1");
    // Letter case in the name does not matter, and "cs" stands for both modifiers, 1 + 2 = 3 in
    // the lookup below.
    ks_set(ks_root::current_user, settings_key, "Macro_CSF12", "-7,-8");
    ks_set(ks_root::current_user, settings_key, "calc_prec", "150");
    ks_set(ks_root::current_user, settings_key, "talvex_vscroll", "0");
    ks_set(ks_root::current_user, settings_key, "copy_progs", "Yes");
    // Loading also overwrites these globals, which the fixture does not restore, so the test keeps
    // them and puts them back at the end.
    int precision = calc_precision;
    bool nav = grid_navigator, copy = copy_programs;
    settings_from_registry();
    ASSERT_NE(macro_find(vk_f3(), SHIFT), nullptr);
    EXPECT_EQ(macro_find(vk_f3(), SHIFT)->keys, (std::vector<int16_t>{65, 66}));
    ASSERT_NE(macro_find(111 + 12, 3), nullptr);
    EXPECT_EQ(macro_find(111 + 12, 3)->keys, (std::vector<int16_t>{-7, -8}));
    EXPECT_EQ(macro_list.size(), 2u);
    EXPECT_EQ(macro_count, 2);
    // A precision of 150 is not taken over; it ends up as 0.
    EXPECT_EQ(calc_precision, 0);
    EXPECT_FALSE(grid_navigator);
    EXPECT_TRUE(copy_programs);
    calc_precision = precision, grid_navigator = nav, copy_programs = copy;
}

TEST_F(macros_test, key_names) {
    // Codes from the blank to '~' (126) are shown in quotes, a few have names, and the rest appear
    // as plain numbers, such as 127 and -3. Two different codes share the name HELP.
    const std::pair<int, const char*> cases[] = {
        {'a', "'a'"}, {' ', "' '"}, {'~', "'~'"}, {0, "ENTER"}, {8, "BS"}, {-15, "HELP"}, {-30, "HELP"},
        {-25, "BACKTAB"}, {-42, "FAV"}, {9, "9"}, {127, "127"}, {-3, "-3"},
    };
    for (auto& [code, name] : cases) EXPECT_EQ(macro_key_name(code), name) << code;
}

}  // namespace
