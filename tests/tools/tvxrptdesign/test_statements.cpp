// The statement updates on a laid-out section: each change rewrites the text of the item's
// statement, and the section is laid out again from it.
#include "tests/tools/tvxrptdesign/rpt_fixture.h"
#include "foundation/date.h"
#include "frontend/names.h"
#include "tools/tvxrptdesign/statements.h"

namespace {

// The detail section of a query whose report holds the given lines, laid out.
void lay_out_detail(rpt_fixture& f, const std::string& lines, const std::string& head = "") {
    f.open_text("s.enq", "select a, b, c from t\nformat is rpt\n" + head + "detail\n" + lines);
    ASSERT_EQ(f.lay_out(0), 1);
}

std::string text_now() {
    std::string out;
    for (const std::string& l : section_text()) out += l + "\n";
    return out;
}

uint16_t at(int row, int col) { return cell_code(row, col); }

struct update_case {
    const char* name;
    const char* head;
    const char* lines;
    bool (*change)();
    const char* want;  // the section's text after the change
};

class RptUpdate : public ::testing::TestWithParam<update_case> {};

TEST_P(RptUpdate, RewritesTheStatement) {
    rpt_fixture f;
    lay_out_detail(f, GetParam().lines, GetParam().head);
    EXPECT_TRUE(GetParam().change());
    EXPECT_EQ(text_now(), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Items, RptUpdate,
    ::testing::Values(
        // "a" lies at columns 1-3, "b" at 5-7, "c" at 9-11 (0-based 0-2, 4-6, 8-10).
        update_case{"SecondOfThree", "", "print \"aaa\" \"bbb\" \"ccc\"\n", [] { return delete_item(at(0, 4)); },
                    "detail\nprint \"aaa\" \"ccc\"\n"},
        update_case{"FirstOfThree", "", "print \"aaa\" \"bbb\" \"ccc\"\n", [] { return delete_item(at(0, 0)); },
                    "detail\nprint \"bbb\" \"ccc\"\n"},
        update_case{"OnlyItem", "", "print \"aaa\"\nskip 2\n", [] { return delete_item(at(0, 0)); },
                    "detail\nskip 2\n"},
        update_case{"BoldBesideUnderlined", "", "print \"aaa\" underlined\n",
                    [] { return set_item_attrs(at(0, 0), TEXT_BOLD | TEXT_UNDERLINE); },
                    "detail\nprint \"aaa\" bold underlined\n"},
        // Margin 10: canvas column 24 (0-based) is print column 15.
        update_case{"ColumnPastTheMargin", "margin 10\n", "print \"aaa\"\n", [] { return set_item_col(at(0, 10), 24); },
                    "detail\nprint \"aaa\" in col 15\n"},
        update_case{"ColumnReplaced", "", "print \"aaa\" col 3 bold\n", [] { return set_item_col(at(0, 2), 9); },
                    "detail\nprint \"aaa\" col 10 bold\n"},
        update_case{"TwoMoreOnABareSkip", "", "print \"aaa\"\nskip\nprint \"b\"\n",
                    [] { return set_skip_count(at(1, 0), 2, true); }, "detail\nprint \"aaa\"\nskip 3\nprint \"b\"\n"},
        update_case{"PictureAdded", "", "print a\n", [] { return set_item_pic(at(0, 0), "999"); },
                    "detail\nprint a pic 999\n"},
        update_case{"PictureRemoved", "", "print a pic 999 bold\n", [] { return set_item_pic(at(0, 0), ""); },
                    "detail\nprint a bold\n"},
        update_case{"ExpressionReplaced", "", "print a * 2 col 5\n", [] { return replace_item_expr(at(0, 4), "b + 1"); },
                    "detail\nprint b + 1 col 5\n"},
        // Typing: a new text on an empty row below a used one, after a gap of one row.
        update_case{"TypedOnAnEmptyRow", "", "print \"aaa\"\n", [] { return type_char(2, 4, 'x', 1) == 1; },
                    "detail\nprint \"aaa\"\n\tskip\n\tprint \"x\" in col 5\n"},
        update_case{"RepeatLiteral", "", "print \"aaa\"\n", [] { return type_char(1, 0, 'a', 5) == 1; },
                    "detail\nprint \"aaa\"\n\tprint 5\"a\" in col 1\n"},
        update_case{"AppendedToAText", "", "print \"aaa\"\n", [] { return type_char(0, 3, 'b', 1) == 1; },
                    "detail\nprint \"aaab\"\n"},
        update_case{"GapClosedJoinsTexts", "", "print \"aa\" \"bb\"\n", [] { return type_char(0, 2, '-', 1) == 1; },
                    "detail\nprint \"aa-bb\" \n"},
        update_case{"LastCharacterLeavesASkip", "", "print \"a\"\nprint \"b\"\n",
                    [] { return delete_item_at(0, 0); }, "detail\n\tskip\nprint \"b\"\n"},
        update_case{"OpenThreeBelow", "", "print \"a\"\nprint \"b\"\n", [] { return open_rows(0, 3, false); },
                    "detail\nprint \"a\"\n\tskip 3\nprint \"b\"\n"},
        update_case{"OpenTwoOnASkipRow", "", "print \"a\"\nskip 2\nprint \"b\"\n", [] { return open_rows(1, 2, true); },
                    "detail\nprint \"a\"\nskip 4\nprint \"b\"\n"},
        update_case{"RowOfASkipOfFour", "", "print \"a\"\nskip 4\nprint \"b\"\n", [] { return remove_row(2); },
                    "detail\nprint \"a\"\nskip 3\nprint \"b\"\n"},
        // Widths 3 and 7 side by side: the pair keeps its outer columns (1 and 11).
        update_case{"SwapKeepsTheOuterColumns", "", "print \"aaa\" \"bbbbbbb\"\n", [] { return swap_items(0, 0, 0, 4); },
                    "detail\nprint \"aaa\" in col 9 \"bbbbbbb\" in col 1\n"}),
    [](const ::testing::TestParamInfo<update_case>& i) { return std::string(i.param.name); });

TEST(RptUpdate, DoubleQuoteIntoADoubleQuotedTextIsRefused) {
    rpt_fixture f;
    lay_out_detail(f, "print \"aaa\"\n");
    EXPECT_EQ(type_char(0, 1, '"', 1), 0);
    EXPECT_TRUE(f.said(20182));
    EXPECT_EQ(text_now(), "detail\nprint \"aaa\"\n");
}

// Diagnostics: the first of a load clears the screen once; a date word is a numeric literal of
// its day number, and a word that is no date is diagnostic 45.
TEST(RptReader, DatesAndTheFirstError) {
    rpt_fixture f;
    static int clears;
    clears = 0;
    rpt_out.first_error = [] { ++clears; };
    const char* date = date_from_text("12/25/2026") > 0 ? "12/25/2026" : "25/12/2026";
    f.open_text("s.enq", std::string("select a from t\nformat is rpt\ndetail\nprint ") + date +
                             "\nprint 99/99/2026\nprint 98/98/2026\n");
    EXPECT_EQ(clears, 1);  // the file's reading
    clears = 0;
    rpt_messages().clear();
    ASSERT_EQ(f.lay_out(0), 1);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(rm.error_count, 2);
    ASSERT_GE(rm.expr_slots, 1);
    EXPECT_EQ(rm.expr_items[0]->width, field_width('D', 0x4080, 0));
    bool said45 = false;
    for (const std::string& m : rpt_messages()) said45 |= m.rfind("45:", 0) == 0;
    EXPECT_TRUE(said45);
}

}  // namespace
