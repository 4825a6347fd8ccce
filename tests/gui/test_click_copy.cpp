// Click-to-copy: armed by its command, the next click copies a field's, prompt's or button's
// text while the object flashes until the release; password-echo fields are refused.
#include "screen/app.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/screen_hooks.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives click-to-copy with synthetic mouse events on a real window and watches the clipboard, the
// armed state and the flashed object. Each test starts with a known clipboard text, shows an
// object, arms the command and then presses on the object. Press and release are sent separately
// where the flash matters, because the copy happens on the press and the flash ends with the
// release.
class click_copy_test : public qt_window_test {
protected:
    void SetUp() override {
        open_window(10, 40, "Copy");
        // A known text makes "nothing was copied" testable: a refused or missed click must leave
        // exactly this.
        QGuiApplication::clipboard()->setText("before");
    }
    scr_object* shown(int kind, uint32_t flags, const char* text, int row, int width = 10) {
        scr_object* o = sobj_create(kind, w, 0, flags, 1, width, row, 1, 0, 0, 0);
        gui_sobj_show(o, text, 0, 0);
        return o;
    }
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }
    // The ASSERT sits in a void helper, so a failure returns from arm() but does not stop the
    // calling test.
    void arm() { ASSERT_TRUE(gui->command(w, nullptr, CMD_COPY_CLICKED)); }
};

TEST_F(click_copy_test, an_armed_click_copies_a_field_and_flashes_it_until_the_release) {
    scr_object* f = shown(SK_ENTRY, 0, "ACME Ltd", 1);
    QWidget* c = gui->control_of(f);
    QTest::mouseClick(c, Qt::LeftButton);  // not armed: an ordinary click
    EXPECT_EQ(clipboard(), "before");
    arm();
    EXPECT_TRUE(gui->click_copy_armed());
    QTest::mousePress(c, Qt::LeftButton);
    EXPECT_EQ(clipboard(), "ACME Ltd");
    // One press uses up the arming, so a second copy needs the command again.
    EXPECT_FALSE(gui->click_copy_armed());
    EXPECT_EQ(gui->flashed(), f);
    QTest::mouseRelease(c, Qt::LeftButton);
    EXPECT_EQ(gui->flashed(), nullptr);
}

TEST_F(click_copy_test, a_password_field_is_refused_with_a_beep) {
    scr_object* f = shown(SK_ENTRY, SO_PASSWORD_ECHO, "secret99", 1);
    auto* e = qobject_cast<QLineEdit*>(gui->control_of(f));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    arm();
    // The count is compared with its value before the press, so earlier beeps do not matter.
    int beeps = gui->beeps();
    QTest::mousePress(e, Qt::LeftButton);
    QTest::mouseRelease(e, Qt::LeftButton);
    EXPECT_EQ(clipboard(), "before");
    EXPECT_EQ(gui->beeps(), beeps + 1);
    // A refusal also uses up the arming; otherwise the next ordinary click would still copy.
    EXPECT_FALSE(gui->click_copy_armed());
    EXPECT_EQ(gui->flashed(), nullptr);
    // Called directly as well.
    EXPECT_FALSE(gui->clip_copy_text(f, false));
    EXPECT_EQ(clipboard(), "before");
}

TEST_F(click_copy_test, a_password_field_shows_no_tooltip) {
    scr_object* plain = sobj_create(SK_ENTRY, w, 0, 0, 1, 10, 1, 1, 0, 0, 0);
    // The two fields differ in the echo flag, row and help text, so the missing tooltip comes from
    // the flag.
    scr_object* secret = sobj_create(SK_ENTRY, w, 0, SO_PASSWORD_ECHO, 1, 10, 2, 1, 0, 0, 0);
    sobj_set_help(plain, "Your name", 1);
    sobj_set_help(secret, "Your password", 1);
    gui_sobj_show(plain, "", 0, 0);
    gui_sobj_show(secret, "", 0, 0);
    EXPECT_EQ(gui->control_of(plain)->toolTip(), "Your name");
    EXPECT_EQ(gui->control_of(secret)->toolTip(), "");
}

TEST_F(click_copy_test, a_windowless_prompt_and_a_button_caption_are_copied) {
    scr_object* prompt = shown(SK_TEXT, 0, "Customer", 3, 8);
    term_window* t = gui->term_of(w);
    // A prompt has no widget of its own and control_of answers the terminal window, so the press
    // has to be aimed at the prompt's rectangle.
    ASSERT_EQ(gui->control_of(prompt), t);
    QRect r = gui->object_rect(prompt);
    arm();
    QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(clipboard(), "Customer");
    EXPECT_EQ(gui->flashed(), prompt);
    QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(gui->flashed(), nullptr);

    scr_object* b = shown(SK_BUTTON, 0, "Print", 6, 8);
    // The prompt's click disarmed the command, so it is armed again for the button.
    arm();
    QTest::mousePress(gui->control_of(b), Qt::LeftButton);
    EXPECT_EQ(clipboard(), "Print");
    EXPECT_FALSE(b->flags & 0x800);  // the click copied; it did not press the button
    QTest::mouseRelease(gui->control_of(b), Qt::LeftButton);
    EXPECT_EQ(gui->flashed(), nullptr);
}

TEST_F(click_copy_test, an_armed_click_outside_any_text_disarms_only) {
    shown(SK_TEXT, 0, "Customer", 3, 8);
    arm();
    // The point lies away from the one prompt shown, so the click reaches the terminal window
    // without hitting any text.
    QTest::mouseClick(gui->term_of(w), Qt::LeftButton, Qt::NoModifier, QPoint(250, 140));
    EXPECT_FALSE(gui->click_copy_armed());
    EXPECT_EQ(clipboard(), "before");
}

}  // namespace
