// The expression stack: pushes, pops, arithmetic, comparisons and its limits.
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/num_rules.h"
#include "foundation/value.h"
#include "screen/collate.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The stack is one global object shared by all tests, so the fixture empties it on both sides of
// each test. Entries left behind by a case that ended in an exception therefore never reach the
// next test.
class ExprStack : public ::testing::Test {
protected:
    void SetUp() override {
        // -1 means empty: the first push then lands in slot 0, which is where the tests look for
        // it.
        expr_stack.top = -1;
        reset_hooks();
    }
    void TearDown() override {
        expr_stack.top = -1;
        // Takes away the handler that the division test installs, so that no later test calls it.
        zero_division_handler(nullptr);
    }
    // Passes the address of a parameter, which is gone when num returns. That works because the
    // entry holds the number itself, as top() reads it back later.
    static void num(double v) { expr_push_double(&v, FLD_STACK_NUMBER); }
    static void text(const char* t) { expr_push(t, static_cast<uint16_t>(std::strlen(t)), 'A'); }
    // Needs at least one entry, and the top one must be a number.
    static double top() { return expr_stack.value[expr_stack.top].number; }
};

// Runs `f` and returns the tidy_up code it ended with, or 1000 when it returned.
template <class F>
int exit_code(F f) {
    try {
        f();
    } catch (const tidy_up_exit& e) {
        return e.code;
    }
    // 1000 differs from the -1 the tests expect, so a call that wrongly returns fails the check.
    return 1000;
}

TEST_F(ExprStack, TwoHundredEntriesFitAndTheNextEndsTheProgram) {
    // Pushes 0 to 199 into slots 0 to 199, so top ends at 199 and the next push has no slot left.
    for (int i = 0; i < EXPR_STACK_SIZE; ++i) num(i);
    EXPECT_EQ(expr_stack.top, 199);
    testing::internal::CaptureStderr();
    EXPECT_EQ(exit_code([] { num(1); }), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Internal operations stack overflow - aborting"),
              std::string::npos);
}

// One capture spans all the cases: each case checks its own exit code, and the message is looked
// for once at the end.
TEST_F(ExprStack, MissingOperandsAndLeftoversAreOperationsTableErrors) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(exit_code([] { expr_add(); }), -1);
    EXPECT_EQ(exit_code([] { expr_neg(); }), -1);
    num(1);
    EXPECT_EQ(exit_code([] { expr_compare(CMP_EQUAL); }), -1);
    num(2);
    double out;
    // The pop has to empty the stack, but the 1 still lies below the 2, so it ends the program
    // instead of storing the 2.
    EXPECT_EQ(exit_code([&] { expr_pop(&out, FLD_STACK_NUMBER | 8 << 5, 'N'); }), -1);
    // Texts mixed with numbers where an address is read.
    expr_stack.top = -1;
    text("AB");
    EXPECT_EQ(exit_code([] { expr_neg(); }), -1);
    num(1);
    EXPECT_EQ(exit_code([] { expr_compare(CMP_EQUAL); }), -1);
    expr_stack.top = -1;
    // The mix the other way round: the number is now the left operand and the text the right one,
    // here with a pattern comparison.
    num(1);
    text("AB");
    EXPECT_EQ(exit_code([] { expr_compare(CMP_EQUAL | CMP_LIKE); }), -1);
    expr_stack.top = -1;
    text("AB");
    char field[4];
    EXPECT_EQ(exit_code([&] { expr_pop(field, FLD_STACK_NUMBER | 3 << 5, 'N'); }), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Internal error in operations table - aborting"),
              std::string::npos);
}

TEST_F(ExprStack, PushConvertsStoredNumbersAndKeepsTheType) {
    // Reads as -12: the first two bytes give the digits 0 and 1, the last one gives the 2 together
    // with the minus sign.
    const unsigned char zoned[] = {'0', '1', 0xF2};
    expr_push(zoned, fld_number_size(FLD_ZONED, 3, 0, true), 'D');
    EXPECT_EQ(top(), -12);
    // The size of the source field is replaced by the stack's own number size, while the type
    // letter passes through unchanged.
    EXPECT_EQ(expr_stack.size[0], FLD_STACK_NUMBER);
    EXPECT_EQ(expr_stack.type[0], 'D');
    int16_t host = 7;
    expr_push_native(&host, fld_number_size(FLD_BINARY, 4, 0, true), 'N');
    EXPECT_EQ(top(), 7);
    const char* t = "HELLO";
    // A size other than FLD_STACK_NUMBER makes this push take a text. The entry keeps the pointer
    // and copies nothing, so the text must outlive the entry.
    expr_push_double(t, 5);
    EXPECT_EQ(expr_stack.value[2].text, t);
    EXPECT_EQ(expr_stack.size[2], 5);
    EXPECT_EQ(expr_stack.type[2], 'A');
}

// Each operator takes two entries and leaves one. The remainder has the sign of the left operand
// (-7 and 3 give -1, 7 and -3 give 1), and a zero divisor gives back the left operand.
TEST_F(ExprStack, Arithmetic) {
    struct {
        double left, right;
        void (*op)();
        double result;
    } cases[] = {
        {7, 3, expr_add, 10}, {7, 3, expr_sub, 4},  {7, 3, expr_mul, 21},   {7, 2, expr_div, 3.5},
        {7, 3, expr_mod, 1},  {-7, 3, expr_mod, -1}, {7, -3, expr_mod, 1},  {6, 3, expr_mod, 0},
        {7, 0, expr_mod, 7},  {-7, -3, expr_mod, -1}, {7.5, 2, expr_mod, 1.5},
        {0.9, 0.3, expr_mod, 0},  // the remainder a hair below the divisor counts as 0
    };
    for (auto& c : cases) {
        expr_stack.top = -1;
        num(c.left);
        num(c.right);
        c.op();
        ASSERT_EQ(expr_stack.top, 0);
        EXPECT_NEAR(top(), c.result, 1e-12) << c.left << " op " << c.right;
        EXPECT_EQ(expr_stack.size[0], FLD_STACK_NUMBER);
        EXPECT_EQ(expr_stack.type[0], 'N');
    }
}

// The shortcut for whole operands gives what the fmod path gives, for every operand pair.
TEST_F(ExprStack, RemainderOfWholeNumbersMatchesFmodBitForBit) {
    // Up to here a double holds every whole number exactly. Above it big + 1 has no double of its
    // own, which is why the list goes on with big + 2.
    const double big = 9007199254740992.0;  // 2^53
    const double edge[] = {0.0, -0.0, 1, -1, 2, 3, -3, 7, 10, 0.5, 2.5, -7.25, 1e9, 4294967297.0,
                           big - 1, big, big + 2, -(big - 1), -big, 1e300, std::nextafter(3.0, 4.0)};
    for (double l : edge) {
        for (double r : edge) {
            expr_stack.top = -1;
            num(l);
            num(r);
            expr_mod();
            double expected = num_remainder_by_fmod(l, r), got = top();
            // Compares bytes because == would treat 0.0 and -0.0 as equal and would never accept a
            // NaN.
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << l << " % " << r << " gave " << got;
        }
    }
}

// Lives outside the test because the handler is a lambda without captures and can only reach a
// global.
int div_zero_calls = 0;

TEST_F(ExprStack, DivisionByZeroKeepsTheDividendAndCallsTheHook) {
    div_zero_calls = 0;
    num(7);
    num(0);
    // No handler is installed yet: the division must still finish and leave the 7.
    expr_div();
    EXPECT_EQ(expr_stack.top, 0);
    EXPECT_EQ(top(), 7);
    zero_division_handler([] { ++div_zero_calls; });
    // Only a new divisor is pushed, since the 7 kept by the previous division serves as the left
    // operand again.
    num(0);
    expr_div();
    EXPECT_EQ(div_zero_calls, 1);
    EXPECT_EQ(top(), 7);
    num(0);
    expr_mod();  // mod by zero calls no hook
    EXPECT_EQ(div_zero_calls, 1);
}

TEST_F(ExprStack, NegationSetsTheSignedBit) {
    num(4);
    expr_neg();
    EXPECT_EQ(top(), -4);
    // The results of the other operators carry the plain number size, without this bit.
    EXPECT_EQ(expr_stack.size[0], FLD_STACK_NUMBER | FLD_SIGNED);
}

// The relation bits combine: 0x1000 holds for equal, 0x2000 for left greater, 0x4000 for left
// less, so 0x6000 is "not equal" and 0x3000 "greater or equal". Numbers are equal within a small
// tolerance: 1.00000001 still equals 1.0, 1.00000003 does not.
TEST_F(ExprStack, CompareRelations) {
    struct {
        double left, right;
        uint16_t flags;
        int result;
    } cases[] = {
        {0.1 + 0.2, 0.3, 0x1000, 1}, {1.00000003, 1.0, 0x1000, 0}, {1.00000001, 1.0, 0x1000, 1},
        {2, 1, 0x6000, 1},           {1, 1, 0x6000, 0},            {2, 1, 0x2000, 1},
        {1, 1, 0x3000, 1},           {0, 1, 0x3000, 0},            {0, 1, 0x4000, 1},
        {1, 1, 0x5000, 1},           {2, 1, 0x5000, 0},
    };
    for (auto& c : cases) {
        expr_stack.top = -1;
        num(c.left);
        num(c.right);
        EXPECT_EQ(expr_compare(c.flags), c.result) << c.left << " " << std::hex << c.flags;
        ASSERT_EQ(expr_stack.top, 0);
        // The result is both returned and left on the stack as a number, in place of the two
        // operands.
        EXPECT_EQ(top(), c.result);
        EXPECT_EQ(expr_stack.type[0], 'N');
    }
}

// Trailing blanks do not count. 0x0040 ignores case, and 0x0004 takes the right text as a pattern
// in which % matches any rest, so "SM" alone does not match "SMITH".
TEST_F(ExprStack, CompareTexts) {
    struct {
        const char *left, *right;
        uint16_t flags;
        int result;
    } cases[] = {
        {"ABC", "ABC   ", 0x1000, 1},      {"ABC", "ABD", 0x4000, 1},         {"abc", "ABC", 0x1000, 0},
        {"abc", "ABC", 0x1040, 1},         {"abc", "ABC", 0x1050, 1},         {"SMITH", "SM%", 0x1004, 1},
        {"SMITH", "SM", 0x1004, 0},        {"SMITH", "SM", 0x6004, 1},        {"smith", "SM%", 0x1044, 1},
        {"abc", "ABC", 0x1008, 0},         {"ABC", "ABC  ", 0x1008, 1},
    };
    for (auto& c : cases) {
        expr_stack.top = -1;
        text(c.left);
        text(c.right);
        EXPECT_EQ(expr_compare(c.flags), c.result) << c.left << " " << c.right << " " << std::hex << c.flags;
    }
    // The program's default text flags join comparisons that name neither 0x0008 nor 0x0010.
    {
        // The default flags hold until the block closes, when this object goes out of scope.
        expr_text_flags_scope collated(0x0008);
        expr_stack.top = -1;
        text("ABC");
        text("ABC ");
        EXPECT_EQ(expr_compare(0x1000), 1);
        EXPECT_EQ(collate_switch, 0);
    }
}

TEST_F(ExprStack, ChainedConditions) {
    struct {
        const char* what;
        double left, right;
        uint16_t flags;
        int result;
        bool decided;  // returned at once, stack as after the pop
    } cases[] = {
        {"AND chain, false decides", 1, 2, 0x1000 | 0x0003, 0, true},
        {"AND chain, true continues", 2, 2, 0x1000 | 0x0003, 1, false},
        {"OR chain, true decides", 2, 2, 0x1000 | 0x0001, 1, true},
        {"OR chain, false continues", 1, 2, 0x1000 | 0x0001, 0, false},
        {"continuing and keeping the stack", 2, 2, 0x1000 | 0x0023, 1, false},
    };
    for (auto& c : cases) {
        expr_stack.top = -1;
        // The operands go into slots 1 and 2, which shows what a chained comparison does to slot
        // 0.
        num(99);  // an entry below the operands
        num(c.left);
        num(c.right);
        EXPECT_EQ(expr_compare(c.flags), c.result) << c.what;
        if (c.decided) {
            // Only the right operand is gone. The left one is still on top, and the result exists
            // solely as the return value.
            EXPECT_EQ(expr_stack.top, 1) << c.what;
            EXPECT_EQ(top(), c.left) << c.what;
        } else if (c.flags & 0x0020) {
            // With 0x0020 the result takes slot 1 and the 99 survives.
            EXPECT_EQ(expr_stack.top, 1) << c.what;
            EXPECT_EQ(expr_stack.value[0].number, 99) << c.what;
            EXPECT_EQ(top(), c.result) << c.what;
        } else {
            // Without 0x0020 the result overwrites the 99 in slot 0, so three entries become one.
            EXPECT_EQ(expr_stack.top, 0) << c.what;
            EXPECT_EQ(top(), c.result) << c.what;
        }
    }
}

// Type 'S' drops trailing blanks and fills with zero bytes, type 'A' fills with blanks and turns
// trailing zero bytes into blanks. Longer texts are cut at the field size.
TEST_F(ExprStack, PopIntoFields) {
    struct {
        std::string value;
        uint16_t size;
        uint16_t type;
        std::string stored;
    } cases[] = {
        {"AB", 4, 'S', std::string("AB\0\0", 4)},
        {"AB  ", 4, 'S', std::string("AB\0\0", 4)},
        {"AB", 4, 'A', "AB  "},
        {std::string("AB\0\0", 4), 4, 'A', "AB  "},
        {"ABCDEF", 4, 'A', "ABCD"},
        {"A B ", 4, 'S', std::string("A B\0", 4)},
    };
    for (auto& c : cases) {
        expr_stack.top = -1;
        expr_push(c.value.data(), static_cast<uint16_t>(c.value.size()), c.type);
        char out[8];
        // The filler shows a write past the field: the byte after it must still be 'x'.
        std::memset(out, 'x', sizeof out);
        expr_pop(out, c.size, c.type);
        EXPECT_EQ(std::string(out, c.size), c.stored);
        EXPECT_EQ(out[c.size], 'x');
        EXPECT_EQ(expr_stack.top, -1);
    }
    num(-2.5);
    unsigned char b[2];
    // One decimal place scales -2.5 to -25, which is 0xFFE7 in two bytes, stored high byte first.
    expr_pop(b, fld_number_size(FLD_BINARY, 3, 1, true), 'N');
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xE7);
}

// The sizes select the comparison: FLD_STACK_NUMBER reads doubles, with the tolerance for
// equality, and other sizes are text lengths. For texts only the sign of the result is checked.
TEST_F(ExprStack, ValueCompareOfNumbersAndTexts) {
    double a = 1.0, b = 1.00000001, c = 2;
    EXPECT_EQ(value_compare(&a, &b, FLD_STACK_NUMBER, FLD_STACK_NUMBER), 0);
    EXPECT_EQ(value_compare(&a, &c, FLD_STACK_NUMBER, FLD_STACK_NUMBER), -1);
    EXPECT_EQ(value_compare(&c, &a, FLD_STACK_NUMBER, FLD_STACK_NUMBER), 1);
    EXPECT_EQ(value_compare("ABC", "ABC  ", 3, 5), 0);
    EXPECT_LT(value_compare("ABC", "ABD", 3, 3), 0);
}

}  // namespace
