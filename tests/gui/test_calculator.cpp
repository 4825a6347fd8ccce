// The calculator: its registers driven button by button, the display texts with the precision
// of the settings, and the dialog (keys, SEND into the field being entered, reopening).
#include "screen/gui/qt_gui.h"
#include "screen/screen.h"
#include "screen/user_settings.h"
#include "shell/calculator.h"
#include "tests/gui/window_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the calculator at two levels: calculator_test presses button ids on the registers
// directly and compares the display text, while calculator_dialog_test works through the dialog's
// buttons and keys over a real window. Both use the globals calc and calc_precision, so the
// fixtures start from fresh registers with precision 6 and put the old precision back afterwards.
// run() does not reset anything: successive calls continue one calculation, and a test assigns
// calc_registers() where it needs a new start.
class calculator_test : public ::testing::Test {
protected:
    // Initialised when the fixture is constructed, before SetUp overwrites the global, so it holds
    // the value to give back.
    int precision = calc_precision;
    void SetUp() override { calc = calc_registers(); calc_precision = 6; }
    void TearDown() override { calc = calc_registers(); calc_precision = precision; }

    // Presses a sequence written as button texts: digits, ".", "+", "-", "*", "/", "=", "%",
    // "C", "CE", "BS", "+/-", "MC", "MR", "MS", "M+"; returns the display afterwards.
    static std::string run(const std::vector<std::string>& keys) {
        for (const std::string& k : keys) calc.press(id_of(k));
        return calc.display();
    }
    static int id_of(const std::string& k) {
        // A table, so the digit ids need not be consecutive.
        static const int digits[] = {CALC_0, CALC_1, CALC_2, CALC_3, CALC_4, CALC_5, CALC_6, CALC_7, CALC_8, CALC_9};
        if (k.size() == 1 && k[0] >= '0' && k[0] <= '9') return digits[k[0] - '0'];
        const std::pair<const char*, int> named[] = {
            {".", CALC_POINT}, {"+", CALC_ADD}, {"-", CALC_SUB}, {"*", CALC_MUL}, {"/", CALC_DIV},
            {"=", CALC_EQUALS}, {"%", CALC_PERCENT}, {"C", CALC_CLEAR}, {"CE", CALC_CLEAR_ENTRY},
            {"BS", CALC_BS}, {"+/-", CALC_SIGN}, {"MC", CALC_MC}, {"MR", CALC_MR}, {"MS", CALC_MS},
            {"M+", CALC_MPLUS},
        };
        for (auto& [n, id] : named)
            if (k == n) return id;
        // Marks the test as failed but does not stop it; the caller goes on and presses 0.
        ADD_FAILURE() << "no button " << k;
        return 0;
    }
};

TEST_F(calculator_test, equals_repeats_and_percent_takes_a_share) {
    EXPECT_EQ(run({"5", "+", "3", "="}), "8");
    // A second "=" repeats the last operation: 8 + 3.
    EXPECT_EQ(run({"="}), "11");
    calc = calc_registers();
    EXPECT_EQ(run({"2", "0", "0", "+", "1", "0", "%"}), "20");  // the share is shown
    // The addition was still pending while the share, 10% of 200, was shown: 200 + 20.
    EXPECT_EQ(run({"="}), "220");
    calc = calc_registers();
    // After "*" the percentage acts as a factor: 50 * 0.1. Taking a share of 50 first would give
    // 250.
    EXPECT_EQ(run({"5", "0", "*", "1", "0", "%", "="}), "5");
    calc = calc_registers();
    EXPECT_EQ(run({"7", "%"}), "7");  // nothing pending: no effect
    EXPECT_EQ(run({"C", "2", "*", "3", "+", "4", "="}), "10");  // operators chain left to right
}

TEST_F(calculator_test, results_show_the_precision_of_the_settings) {
    // The precision is the largest number of decimals, not a fixed one: 1/8 at 6 shows 0.125,
    // without trailing zeros, while 2/3 is rounded to 0.666667. The last case, nearly 10 to the
    // 18th, is too large to show.
    struct {
        int precision;
        std::vector<std::string> keys;
        const char* shown;
    } cases[] = {
        {2, {"1", "0", "/", "3", "="}, "3.33"},
        {0, {"1", "0", "/", "3", "="}, "3"},
        {6, {"1", "/", "8", "="}, "0.125"},
        {6, {"2", "/", "3", "="}, "0.666667"},
        {6, {"1", "-", "4", "="}, "-3"},
        {6, {"1", ".", "5", "0", "="}, "1.5"},
        {6, {"1", "/", "0", "="}, "ERROR"},
        {6, {"9", "9", "9", "9", "9", "9", "9", "9", "9", "*", "9", "9", "9", "9", "9", "9", "9", "9", "9", "="},
         "OVERFLOW"},
    };
    // The registers are reset before a case and not after it, so the OVERFLOW of the last case is
    // still there for the checks below; that case must stay last.
    for (auto& c : cases) {
        calc = calc_registers();
        calc_precision = c.precision;
        EXPECT_EQ(run(c.keys), c.shown) << c.shown;
    }
    // An error stays until C or CE.
    EXPECT_EQ(run({"5"}), "OVERFLOW");
    EXPECT_EQ(run({"CE"}), "0");
}

TEST_F(calculator_test, typing_shows_the_entry_as_typed) {
    EXPECT_EQ(run({"1", ".", "5", "0"}), "1.50");
    // "=" turns the typed text into a number, which drops the trailing zero.
    EXPECT_EQ(run({"="}), "1.5");
    calc = calc_registers();
    EXPECT_EQ(run({"1", "2", "."}), "12.");
    EXPECT_EQ(run({"BS"}), "12");
    EXPECT_EQ(run({"BS"}), "1");
    // Removing the last digit leaves 0, not an empty display.
    EXPECT_EQ(run({"BS"}), "0");
    calc = calc_registers();
    EXPECT_EQ(run({"0", ".", "0", "5", "+/-"}), "-0.05");
    calc = calc_registers();
    std::vector<std::string> seventeen(17, "7");
    EXPECT_EQ(run(seventeen), "7777777777777777");  // the seventeenth digit is ignored
}

TEST_F(calculator_test, memory_keys) {
    EXPECT_EQ(run({"4", "MS"}), "4");
    EXPECT_EQ(calc.memory_display(), "4");
    EXPECT_EQ(run({"6", "M+"}), "6");
    // "M+" adds the shown 6 to the stored 4 and leaves the display alone.
    EXPECT_EQ(calc.memory_display(), "10");
    EXPECT_EQ(run({"C"}), "0");
    // "C" empties the memory too, not just the display.
    EXPECT_EQ(calc.memory_display(), "0");
    EXPECT_EQ(run({"3", "MS", "MC", "MR"}), "0");
    EXPECT_EQ(run({"1", "/", "0", "=", "MS"}), "ERROR");  // no store while an error shows
    EXPECT_EQ(calc.memory_display(), "0");
}

class calculator_dialog_test : public qt_window_test {
protected:
    int precision = calc_precision;
    void SetUp() override {
        // The dialog's SEND looks at the window's focused field, so these tests need an open
        // window.
        open_window(6, 40, "Calc");
        calc = calc_registers();
        calc_precision = 6;
    }
    void TearDown() override {
        calc = calc_registers();
        calc_precision = precision;
        qt_window_test::TearDown();
    }
};

TEST_F(calculator_dialog_test, buttons_and_keys_drive_the_registers_and_reopening_keeps_them) {
    {
        // The inner scope destroys this dialog before the next one opens; what survives is held in
        // the global registers.
        calc_dialog d;
        d.button(CALC_5)->click();
        d.button(CALC_ADD)->click();
        QTest::keyClick(&d, Qt::Key_3);
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_EQ(d.display_text(), "8");
        QTest::keyClick(&d, Qt::Key_Equal);
        EXPECT_EQ(d.display_text(), "11");
        // Stores 11, which the reopened dialog must still show as its memory after the display has
        // moved on to 12.
        d.button(CALC_MS)->click();
        QTest::keyClick(&d, Qt::Key_Equal, Qt::ShiftModifier);  // Shift with "=" is "+"
        QTest::keyClick(&d, Qt::Key_1);
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_EQ(d.display_text(), "12");
        EXPECT_TRUE(d.button(CALC_EQUALS)->isDefault());
        d.button(CALC_EXIT)->click();
        EXPECT_EQ(d.display_text(), "12");
    }
    calc_dialog again;
    EXPECT_EQ(again.display_text(), "12");
    EXPECT_EQ(again.memory_text(), "11");
}

TEST_F(calculator_dialog_test, send_types_the_result_into_the_field_being_entered) {
    scr_object* f = sobj_create(SK_ENTRY, w, 0, 0, 1, 10, 1, 1, 0, 0, 0);
    gui_sobj_show(f, "", 0, 0);
    // Sets the value directly and leaves the memory empty, so the two cannot be confused in the
    // check after SEND.
    calc.value = 42.5;
    {
        // Not in an entry field: nothing happens and the dialog stays.
        w->focus = nullptr;
        calc_dialog d;
        d.button(CALC_SEND)->click();
        EXPECT_EQ(d.display_text(), "42.5");
        // 0 is the result a dialog starts with, so SEND has not accepted it.
        EXPECT_EQ(d.QDialog::result(), 0);
    }
    // The focus is set before the second dialog is opened, so SEND now has a field to type into.
    w->focus = f;
    calc_dialog d;
    d.button(CALC_SEND)->click();  // right after opening: the value shown, not the memory
    EXPECT_EQ(d.QDialog::result(), int(QDialog::Accepted));
    EXPECT_EQ(tvx_text(qobject_cast<QLineEdit*>(gui->control_of(f))->text()), "42.5");
    w->focus = nullptr;
}

}  // namespace
