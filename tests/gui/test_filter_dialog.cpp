// The column filter and highlighting dialogs: the values check, the limits of the values texts,
// the comparison codes they give back, the mode choices and the highlighting rows' enabling.
#include "screen/gui/filter_dialog.h"
#include "tests/support/scoped_value.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests the two dialogs without running them modally: open_dialog() fills the controls from the
// public fields, the test works the controls, and accept() checks them and writes the fields back.
// Message box, colour picker and help are reached through replaceable functions, and the fixture
// puts recorders in their place, so nothing waits for a user. The tests of the values rules and
// the comparison list call free functions and need no dialog.
struct shown_box {
    std::string caption, text;
};
std::vector<shown_box> boxes;
int helps = 0;
// Keeps copies of both texts, since the pointers need not outlive the call.
void record_box(const char* caption, const char* text) { boxes.push_back({caption, text}); }
// Stands in for a user who picks a colour and confirms: it stores a fixed value and returns 1.
int pick_teal(QWidget*, uint32_t& colour) {
    colour = 0x808000;
    return 1;
}
void count_help() { ++helps; }

class filter_dialog_test : public ::testing::Test {
protected:
    // These three members put the recorders in place for the life of the fixture.
    scoped_value<decltype(filter_box)> box{filter_box, record_box};
    scoped_value<decltype(filter_colour_picker)> picker{filter_colour_picker, pick_teal};
    scoped_value<decltype(filter_help)> help{filter_help, count_help};
    // The recorders write to globals, which would otherwise carry over from the test before.
    void SetUp() override {
        boxes.clear();
        helps = 0;
    }
};

// Codes without further bits. 0x10 negates a comparison and 0x20 makes it ignore letter case, so
// 0x25 is BETWEEN without regard to case.
const int EQUAL = 1, LESS = 2, IN = 4, BETWEEN = 5;

}  // namespace

// A list can be malformed (invalid_list) or well formed with the wrong number of values
// (wrong_count). Empty text for IN is the second kind: no value at all, but no stray comma either.
TEST(values_check, follows_the_rules_for_quotes_commas_and_counts) {
    struct row {
        int code;
        const char* text;
        values_fault fault;
    };
    // A doubled quote inside quotes is part of the text. So 'O''Brien' is one value, while in
    // 'ab'' the last two quotes make one character and the text never closes. Quoted a and b
    // without a comma are two values, fine for IN and too many for EQUAL.
    const row rows[] = {
        {BETWEEN, "1,10", values_fault::none},
        {BETWEEN, " 1 , 10 ", values_fault::none},
        {BETWEEN, "1", values_fault::wrong_count},
        {BETWEEN, "1,2,3", values_fault::wrong_count},
        {BETWEEN | 0x10 | 0x20, "a,b", values_fault::none},  // negated and case-blind: still two
        {IN, "A,B,C", values_fault::none},
        {IN, "A", values_fault::none},
        {IN, "A,,B", values_fault::invalid_list},
        {IN, ",A", values_fault::invalid_list},
        {IN, "A,B,", values_fault::invalid_list},
        {IN, "A, ", values_fault::invalid_list},
        {IN, "", values_fault::wrong_count},
        {IN, "A, \"B,C\", D", values_fault::none},
        {IN, "\"a\" \"b\"", values_fault::none},  // a value right after a closing quote
        {EQUAL, "\"a\" \"b\"", values_fault::wrong_count},
        {EQUAL, "'O''Brien'", values_fault::none},
        {EQUAL, "\"say \"\"hi\"\"\"", values_fault::none},
        {EQUAL, "'abc", values_fault::invalid_list},
        {EQUAL, "'ab''", values_fault::invalid_list},
        {EQUAL, "New York", values_fault::none},
        {EQUAL, "A,B", values_fault::wrong_count},
        {LESS, "'a,b'", values_fault::none},
        {LESS, "'a' , 'b'", values_fault::wrong_count},
    };
    for (const row& r : rows) EXPECT_EQ(values_fault_of(r.code, r.text), r.fault) << r.code << " [" << r.text << "]";
}

TEST_F(filter_dialog_test, the_check_shows_its_message_titled_with_the_values) {
    // The result is true when there is a fault, so false means the values are accepted and no box
    // appears.
    EXPECT_FALSE(values_check(BETWEEN, "1,10"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(values_check(IN, "A,,B"));
    EXPECT_TRUE(values_check(BETWEEN, "1"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "A,,B");
    EXPECT_EQ(boxes[0].text, "Invalid values list!\n\nSeparate values with commas.\n"
                             "Place quotes around text containing spaces or commas.");
    EXPECT_EQ(boxes[1].caption, "1");
    EXPECT_EQ(boxes[1].text, "Incorrect number of values for the comparision!\n\nSeparate values with commas.\n"
                             "Place quotes around text containing spaces or commas.");
}

// Masking with 0x1F drops the case bit: 0x23 becomes 3 and 0x35 becomes 0x15. 0x18 and the 0x1F
// left from -1 match no entry and fall back to entry 0.
TEST(comparison_list, fifteen_entries_shown_by_the_low_five_bits) {
    ASSERT_EQ(comparisons.size(), 15u);
    EXPECT_STREQ(comparisons[4].text, "GREATER OR EQUAL TO");
    // Greater or equal is stored as the negation of LESS: 0x10 plus 2.
    EXPECT_EQ(comparisons[4].code, 0x12);
    EXPECT_STREQ(comparisons[14].text, "DOES NOT CONTAIN");
    EXPECT_EQ(comparison_entry_of(0x23), 3);    // greater than, case-blind
    EXPECT_EQ(comparison_entry_of(0x35), 10);   // not between, case-blind
    EXPECT_EQ(comparison_entry_of(0x18), 0);    // no such comparison
    EXPECT_EQ(comparison_entry_of(-1), 0);
}

TEST_F(filter_dialog_test, the_values_edit_takes_only_what_the_engine_keeps) {
    filter_dialog d(FILTER_TEMPLATE);
    // Too long on purpose: text given by the program is cut to 79 when the dialog opens, just as
    // the 80th typed character is refused below.
    d.values = std::string(85, 'v');
    d.open_dialog();
    EXPECT_EQ(d.values_edit()->text().size(), 79);
    d.values_edit()->clear();
    QTest::keyClicks(d.values_edit(), QString(80, 'x'));
    EXPECT_EQ(d.values_edit()->text().size(), 79);
    // Passes the check because a dialog without a code opens on EQUAL TO, and 79 letters without a
    // comma are one value.
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.values, std::string(79, 'x'));

    highlight_dialog h;
    h.open_dialog();
    QTest::keyClicks(h.values_edit(0), QString(80, 'y'));
    EXPECT_EQ(h.values_edit(0)->text().size(), 79);
}

TEST_F(filter_dialog_test, opening_shows_the_code_the_mode_and_the_title) {
    filter_dialog d(FILTER_TEMPLATE);
    d.title = "Customer";
    d.open_dialog();
    EXPECT_EQ(d.windowTitle(), "Column Filter - Customer");
    EXPECT_EQ(d.comparison()->currentIndex(), 1);  // no code: EQUAL TO
    EXPECT_TRUE(d.match_case()->isChecked());
    EXPECT_TRUE(d.radio(FLT_DISCARD)->isChecked());
    EXPECT_FALSE(d.swatch(FLT_TEXT_COLOUR)->isEnabled());
    EXPECT_FALSE(d.swatch(FLT_BACK_COLOUR)->isEnabled());

    filter_dialog e(FILTER_TEMPLATE);
    // 0x20 plus 3: the low part selects GREATER THAN and the high bit clears the match case box.
    e.code = 0x23;
    e.values = "100";
    e.mode = 2;
    e.open_dialog();
    EXPECT_EQ(e.windowTitle(), "Column Filter");
    EXPECT_EQ(e.comparison()->currentText(), "GREATER THAN");
    EXPECT_EQ(e.values_edit()->text(), "100");
    EXPECT_FALSE(e.match_case()->isChecked());
    EXPECT_TRUE(e.radio(FLT_MARK_FAILED)->isChecked());
    EXPECT_FALSE(e.radio(FLT_DISCARD)->isChecked());
    EXPECT_TRUE(e.swatch(FLT_TEXT_COLOUR)->isEnabled());
}

TEST_F(filter_dialog_test, ok_gives_the_code_with_case_and_the_mode) {
    filter_dialog d(FILTER_TEMPLATE);
    d.open_dialog();
    d.comparison()->setCurrentIndex(5);  // LESS THAN
    d.values_edit()->setText("abc");
    d.match_case()->setChecked(false);
    // A real click, so that the buttons' own switching is covered: the discard choice goes off and
    // the swatches come on.
    QTest::mouseClick(d.radio(FLT_MARK_PASSED), Qt::LeftButton);
    EXPECT_FALSE(d.radio(FLT_DISCARD)->isChecked());
    EXPECT_TRUE(d.swatch(FLT_TEXT_COLOUR)->isEnabled());
    QTest::mouseClick(d.button(1), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // LESS is 2, and the cleared match case box adds 0x20.
    EXPECT_EQ(d.code, 0x22);
    EXPECT_EQ(d.values, "abc");
    EXPECT_EQ(d.mode, 1);

    // Back to discarding: the swatches go off and the mode is 0.
    filter_dialog e(FILTER_TEMPLATE);
    e.mode = 1;
    e.open_dialog();
    e.values_edit()->setText("x");
    QTest::mouseClick(e.radio(FLT_DISCARD), Qt::LeftButton);
    EXPECT_FALSE(e.radio(FLT_MARK_PASSED)->isChecked());
    EXPECT_FALSE(e.swatch(FLT_BACK_COLOUR)->isEnabled());
    e.accept();
    // The comparison and the match case box were left as opened, so the code is EQUAL with no
    // extra bit.
    EXPECT_EQ(e.code, EQUAL);
    EXPECT_EQ(e.mode, 0);
}

// One value short of two would fail the check for BETWEEN, but with no text at all the check is
// skipped and the code becomes 0, which means no filter.
TEST_F(filter_dialog_test, empty_values_store_no_filter_without_a_check) {
    filter_dialog d(FILTER_TEMPLATE);
    d.code = BETWEEN;
    d.values = "1,5";
    d.open_dialog();
    d.values_edit()->clear();
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.code, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(filter_dialog_test, a_failed_check_keeps_the_dialog_open_and_stores_nothing) {
    filter_dialog d(FILTER_TEMPLATE);
    d.code = EQUAL;
    d.values = "old";
    d.open_dialog();
    d.comparison()->setCurrentIndex(9);  // BETWEEN
    d.values_edit()->setText("1");
    // The dialog has to be visible first, or the check after accept() could not tell that it
    // stayed open.
    d.show();
    d.accept();
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    // The fields still hold what the dialog was opened with, while the edit keeps the rejected
    // text so that it can be corrected.
    EXPECT_EQ(d.code, EQUAL);
    EXPECT_EQ(d.values, "old");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "1");
    EXPECT_EQ(d.values_edit()->text(), "1");
    d.hide();
}

TEST_F(filter_dialog_test, remove_filter_help_and_the_swatches) {
    filter_dialog d(FILTER_TEMPLATE);
    d.code = IN;
    d.values = "A,B";
    d.mode = 1;
    d.text_colour = 0x0000FF;
    d.open_dialog();
    // Remove resets only the controls. The code in the dialog's field becomes 0 later, through
    // accept().
    QTest::mouseClick(d.button(FLT_REMOVE), Qt::LeftButton);
    EXPECT_EQ(d.comparison()->currentIndex(), 0);
    EXPECT_TRUE(d.values_edit()->text().isEmpty());
    QTest::mouseClick(d.button(FLT_HELP), Qt::LeftButton);
    EXPECT_EQ(helps, 1);
    QTest::mouseClick(d.swatch(FLT_TEXT_COLOUR), Qt::LeftButton);
    // The picked colour is stored at once, before OK. The swatch can be clicked because mode 1
    // marks rows instead of discarding them.
    EXPECT_EQ(d.text_colour, 0x808000u);
    d.accept();
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.mode, 1);
}

// With this template radio() gives null for the discard choice, so a caller has to check before
// using it. Neither of the other two is chosen at the start.
TEST_F(filter_dialog_test, another_template_has_no_discard_choice) {
    filter_dialog d(183);
    d.open_dialog();
    EXPECT_EQ(d.radio(FLT_DISCARD), nullptr);
    EXPECT_FALSE(d.radio(FLT_MARK_PASSED)->isChecked());
    EXPECT_FALSE(d.radio(FLT_MARK_FAILED)->isChecked());
    QTest::mouseClick(d.radio(FLT_MARK_FAILED), Qt::LeftButton);
    d.values_edit()->setText("a");
    d.accept();
    EXPECT_EQ(d.mode, 2);
}

// Two rules chain the rows: a comparison opens once the row above has values, and the values edit
// opens once its own comparison is not entry 0. The first row starts on entry 1, so its values can
// be typed at once.
TEST_F(filter_dialog_test, highlight_rows_open_one_after_another) {
    highlight_dialog h;
    h.title = "Amount";
    h.open_dialog();
    EXPECT_EQ(h.windowTitle(), "Conditional Highlighting - Amount");
    EXPECT_EQ(h.comparison(0)->currentIndex(), 1);
    EXPECT_EQ(h.comparison(1)->currentIndex(), 0);
    EXPECT_TRUE(h.match_case_box()->isChecked());
    EXPECT_TRUE(h.comparison(0)->isEnabled());
    EXPECT_TRUE(h.values_edit(0)->isEnabled());
    EXPECT_FALSE(h.text_swatch(0)->isEnabled());  // no values yet
    EXPECT_FALSE(h.comparison(1)->isEnabled());
    h.values_edit(0)->setText("5");
    EXPECT_TRUE(h.text_swatch(0)->isEnabled());
    EXPECT_TRUE(h.comparison(1)->isEnabled());
    // The second comparison is open but still on entry 0, so its values stay closed, and the third
    // row with them.
    EXPECT_FALSE(h.values_edit(1)->isEnabled());
    EXPECT_FALSE(h.comparison(2)->isEnabled());
    h.comparison(1)->setCurrentIndex(3);
    EXPECT_TRUE(h.values_edit(1)->isEnabled());
    EXPECT_FALSE(h.comparison(2)->isEnabled());  // row 2 has no values yet
    h.values_edit(1)->setText("9");
    EXPECT_TRUE(h.comparison(2)->isEnabled());
    EXPECT_FALSE(h.comparison(3)->isEnabled());
}

TEST_F(filter_dialog_test, highlight_ok_drops_rows_without_values_and_checks_in_order) {
    highlight_dialog h;
    // The third row has a code but no values. It is not what stops the first accept(); that is the
    // single value for BETWEEN in the row before it.
    h.codes = {EQUAL, BETWEEN, IN, 0};
    h.values = {"a", "1", "", ""};
    h.match_case = false;
    h.open_dialog();
    EXPECT_FALSE(h.match_case_box()->isChecked());
    h.accept();  // row 2 has one value for BETWEEN
    EXPECT_NE(h.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "1");
    // The same dialog is corrected and accepted again, which shows that a failed check leaves it
    // usable.
    h.values_edit(1)->setText("1,9");
    h.match_case_box()->setChecked(true);
    QTest::mouseClick(h.text_swatch(1), Qt::LeftButton);
    h.accept();
    EXPECT_EQ(h.result(), QDialog::Accepted);
    EXPECT_EQ(h.codes, (std::array<int, 4>{EQUAL, BETWEEN, 0, 0}));  // row 3 had no values
    EXPECT_EQ(h.values[1], "1,9");
    EXPECT_TRUE(h.match_case);
    EXPECT_EQ(h.text_colours[1], 0x808000u);
    // The background of this row was never picked and keeps its starting colour; only the text
    // colour changed.
    EXPECT_EQ(h.back_colours[1], 0xFFFFFFu);
}

// Checks only that both pictures can be saved. What they look like is not compared.
TEST_F(filter_dialog_test, screenshots_of_both_dialogs) {
    filter_dialog d(FILTER_TEMPLATE);
    d.code = 0x24;
    d.values = "A, \"B,C\", D";
    d.mode = 1;
    d.title = "Customer";
    d.open_dialog();
    highlight_dialog h;
    h.codes = {3, 2, 0, 0};
    h.values = {"1000", "0", "", ""};
    h.text_colours = {0x0000FF, 0x008000, 0, 0};
    h.title = "Amount";
    h.open_dialog();
    // Saving a picture does not create directories, so the target has to exist first.
    QDir().mkpath(TVX_ARTIFACTS);
    // The dialogs are never shown here, so they are brought to their preferred size before being
    // drawn.
    d.adjustSize();
    h.adjustSize();
    EXPECT_TRUE(d.grab().save(QString(TVX_ARTIFACTS) + "/filter_dialog.png"));
    EXPECT_TRUE(h.grab().save(QString(TVX_ARTIFACTS) + "/highlight_dialog.png"));
}
