// The expression scanner: texts, sizes and type letters of expressions, positions, subscripts
// and built-in calls (sized by the language front end's table of built-ins).
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/tvxscrdesign/painter_fixture.h"
#include "tools/tvxscrdesign/expr_scan.h"

namespace {

// Only the line list is replaced. What the fixture's scan put into pm stays, so names such as qty
// still have their sizes when the new text is read.
void set_text(const std::string& text) {
    pm.src_lines = {text + "\n"};
    rewind_lines();
}

// The program's fields of the scans below.
const char* fields =
    "field qty pic 9(4)\nfield price pic s9(5)v99\nfield code pic x(20)\nfield day1 type date\n"
    "field slots pic 9(4) occurs 5\nprocedure p\nend-procedure\n";

// Each test starts from the scan of those fields.
class scrdesign_expressions : public ::testing::Test {
protected:
    painter_fixture f;
    // A fatal failure here makes gtest skip the test body, so no case runs without its fields.
    void SetUp() override { ASSERT_TRUE(f.scan(fields)) << f.reports(); }
};

}  // namespace

// Digits are the widest of the operands, not those of a computed result: "price * 2" keeps 5 and
// 2, and "- qty + 1.5" takes 4 from qty and 1 from the literal. Operators count as terms, and so
// does a closing bracket, so "(qty + 3)" has 4.
TEST_F(scrdesign_expressions, sizes_and_types) {
    struct {
        const char* text;
        bool for_display;
        const char* expr;
        int terms, ints, decimals, alpha, sign;
        int type;
    } cases[] = {
        {"qty", true, "qty ", 1, 4, 0, 0, 0, 'N'},
        {"price * 2", true, "price * 2 ", 3, 5, 2, 0, 0x400, 'N'},
        {"'abc' code", true, "'abc' ", 0, 0, 0, 3, 0, 'A'},
        {"code", true, "code ", 1, 0, 0, 20, 0, 'N'},
        {"- qty + 1.5", true, "- qty + 1.5 ", 4, 4, 1, 0, 0x400, 'N'},
        {"-qty", true, "-qty ", 1, 1, 0, 0, 0, 'N'},  // an unknown name: '-' belongs to names
        {"(qty + 3)", true, "(qty + 3 ) ", 4, 4, 0, 0, 0, 'N'},
        {"slots[2]", true, "slots[2] ", 1, 4, 0, 0, 0, 'N'},
        {"idx(qty, code)", true, "idx(qty code ) ", 3, 0, 0, 20, 0, 'N'},
        {"today", true, "today ", 1, 5, 0, 0, 0, 'D'},
        {"sub_string(code 1 3)", true, "sub_string(code 1 3 ) ", 4, 0, 0, 40, 0, 'A'},
        {"qty in {1 2}", true, "qty ", 1, 4, 0, 0, 0, 'N'},
        {"qty in {1 2}", false, "qty in { 1 2 } ", 5, 4, 0, 0, 0, 'N'},
        {"qty not = 3 and code = 'x'", false, "qty not = 3 and code = 'x' ", 6, 4, 0, 20, 0, 'A'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        set_text(c.text);
        // Literals must keep their quotes for the texts to match, as in "'abc' ". The flag is
        // shared reader state, so it is reset right after the scan.
        rd.keep_quotes = true;
        ex.text.clear();
        EXPECT_EQ(scan_expr(c.for_display), 0);
        rd.keep_quotes = false;
        EXPECT_EQ(ex.text, c.expr);
        EXPECT_EQ(ex.n_terms, c.terms);
        EXPECT_EQ(ex.int_digits, c.ints);
        EXPECT_EQ(ex.decimals, c.decimals);
        EXPECT_EQ(ex.alpha_len, c.alpha);
        EXPECT_EQ(ex.sign, c.sign);
        EXPECT_EQ(ex.type, c.type);
    }
}

TEST_F(scrdesign_expressions, positions) {
    struct {
        const char* text;
        int result, row, col;
    } cases[] = {
        {"5,10", 1, 5, 10},
        {"5.5,10", 0, 0, 10},
        {"5 + 2,10", 1, 5, 10},
        {"qty,3", 1, 1, 3},
        {"'a',3", 0, 0, 3},
    };
    // The row is the first number, not the sum: "5 + 2,10" gives 5, and a field name gives 1. A
    // decimal or a literal is refused with 0, and its row and column are then not compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        set_text(c.text);
        EXPECT_EQ(scan_expr_pair(), c.result);
        if (c.result) {
            EXPECT_EQ(ex.pos_row, c.row);
            EXPECT_EQ(ex.pos_col, c.col);
        }
    }
}

// 0 stands for a subscript without a whole-number value, -1 for no subscript at all.
TEST_F(scrdesign_expressions, subscripts) {
    struct {
        const char* text;
        int value;
    } cases[] = {{"[3]", 3}, {"[qty]", 0}, {"[2.5]", 0}, {"x", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        set_text(c.text);
        EXPECT_EQ(scan_subscript_value(), c.value);
    }
}

TEST_F(scrdesign_expressions, a_long_expression_keeps_its_first_511_characters) {
    // 600 characters over lines of 60, as a statement may run on.
    std::string text = "qty";
    // Each " + qty" adds 6 characters and two terms, so the loop ends after 100 of them with 603
    // characters and 201 terms.
    int terms = 1;
    while (text.size() < 600) text += " + qty", terms += 2;
    pm.src_lines.clear();
    // 60 is a multiple of 6, so each cut falls in front of a name and splits none.
    for (size_t at = 0; at < text.size(); at += 60) pm.src_lines.push_back(text.substr(at, 60) + "\n");
    // The "@" cannot continue the expression. Finding it as the next token proves that the scan
    // read all lines, although the text was cut.
    pm.src_lines.push_back("@\n");
    rewind_lines();
    ex.text.clear();
    scan_expr(true);
    EXPECT_LT(ex.text.size(), EXPR_TEXT_LIMIT);
    EXPECT_GT(ex.text.size(), 500u);
    EXPECT_EQ(ex.text.substr(0, 12), "qty + qty + ");
    // Terms go on being counted after the text is full.
    EXPECT_EQ(ex.n_terms, terms);
    next_tok();
    EXPECT_EQ(rd.tok_text, "@");  // scanned to its end
}
