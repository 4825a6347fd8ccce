// The expression compiler, checked on the chains it emits: precedence, comparisons, NOT, sets,
// BETWEEN, IF_THEN_ELSE, subscripts, built-in calls, literals and the type state it leaves.
#include "tests/frontend/expr_fixture.h"

#include "frontend/builtin.h"
#include "frontend/diag.h"
#include "foundation/date.h"
#include "foundation/keywords.h"
#include "frontend/expr_internal.h"
#include "format/op_codes.h"

namespace {

// Compiles short texts with the expression compiler and checks the chain of operations it emits,
// the type left in expr_type and the diagnostics. Tables hold the ordinary cases; each row says
// with COND or VALUE whether its text is compiled as a condition or as a value. State outlives a
// compile, so the tests that compile several texts themselves call SetUp between them. Aggregates,
// translatable texts and nested levels have their own tests, and the last test checks the table of
// built-in functions without compiling anything.
constexpr bool COND = true, VALUE = false;

// The expected chain is in postfix order, operands before their operator: a + b * c gives a b c
// mul add.
struct chain_case {
    const char* text;
    bool condition;
    const char* chain;  // see expr_test::render
};

// The first digit after cmp: is the comparison: 1 is =, 2 >, 3 >=, 4 <, 5 <= and 6 <>. In the last
// digit, 2 marks a term of an OR and 1 a comparison whose left value the next one uses again. So x
// in (1, 2, 3) pushes x once: the first two members get 1003, as OR terms that keep x, and the
// last gets 1002. The number after a literal's slash ends in its count of decimals, as in
// 1.5/2021.
const chain_case chain_cases[] = {
    // precedence and associativity
    {"a + b * c", VALUE, "a b c mul add"},
    {"(a + b) * c", VALUE, "a b add c mul"},
    {"a - b - c", VALUE, "a b sub c sub"},
    {"a / b % c", VALUE, "a b div c mod"},
    {"- a * b", VALUE, "a neg b mul"},
    {"-a * b", VALUE, "-a b mul"},  // a name may hold a hyphen
    {"a * - b", VALUE, "a b neg mul"},
    {"- 5 + a", VALUE, "-5/2420 a add"},
    {"1.5 * a", VALUE, "1.5/2021 a mul"},
    // comparisons and connectives
    {"a = b + c", COND, "a b c add cmp:1000"},
    {"a >= 1", COND, "a 1/2020 cmp:3000"},
    {"a <> 1", COND, "a 1/2020 cmp:6000"},
    {"a = 1 or b = 2 and c = 3", COND, "a 1/2020 cmp:1002 b 2/2020 cmp:1000 c 3/2020 cmp:1000 and or"},
    {"(a = 1 or b = 2) and c = 3", COND, "a 1/2020 cmp:1002 b 2/2020 cmp:1002 or c 3/2020 cmp:1000 and"},
    // a bare value is compared with zero
    {"flag", COND, "flag 0/2020 cmp:6000"},
    {"a = 1 and flag", COND, "a 1/2020 cmp:1000 flag 0/2020 cmp:6000 and"},
    {"(flag) and a = 1", COND, "flag 0/2020 cmp:6000 a 1/2020 cmp:1000 and"},
    {"(a = 1 or flag)", COND, "a 1/2020 cmp:1002 flag 0/2020 cmp:6002 or"},
    // NOT is compiled away
    {"not a = 1", COND, "a 1/2020 cmp:6000"},
    {"not flag", COND, "flag 0/2020 cmp:1000"},
    {"not (a = 1 and b = 2)", COND, "a 1/2020 cmp:6002 b 2/2020 cmp:6002 or"},
    {"not a = 1 and b = 2", COND, "a 1/2020 cmp:6000 b 2/2020 cmp:1000 and"},
    // BETWEEN: the first AND closes it
    {"a between 1 and 5 and b = 2", COND, "a 1/2020 cmp:3001 5/2020 cmp:5000 and b 2/2020 cmp:1000 and"},
    {"a not between 1 and 5", COND, "a 1/2020 cmp:4003 5/2020 cmp:2002 or"},
    // sets
    {"x in (1, 2, 3)", COND, "x 1/2020 cmp:1003 2/2020 cmp:1003 or 3/2020 cmp:1002 or"},
    {"x in {1 2}", COND, "x 1/2020 cmp:1003 2/2020 cmp:1002 or"},
    {"x not in (1, 2)", COND, "x 1/2020 cmp:6001 2/2020 cmp:6000 and"},
    // text sets work as number sets do
    {"s in ('FR', 'GB')", COND, "s 'FR' cmp:1003 'GB' cmp:1002 or"},
    {"s in ('FR', 'GB', 'DE')", COND, "s 'FR' cmp:1003 'GB' cmp:1003 or 'DE' cmp:1002 or"},
    {"s not in {'a' t}", COND, "s 'a' cmp:6001 t cmp:6000 and"},
    {"s in ('FR', 'GB') and x in (1, 2)", COND,
     "s 'FR' cmp:1003 'GB' cmp:1002 or x 1/2020 cmp:1003 2/2020 cmp:1002 or and"},
    {"x in (a + 1, b * 2)", COND, "x a 1/2020 add cmp:1003 b 2/2020 mul cmp:1002 or"},
    // LIKE and the order modifiers
    {"s like 'ab%'", COND, "s 'ab%' cmp:1004"},
    {"s collate = t", COND, "s t cmp:1008"},
    {"s ascii < t", COND, "s t cmp:4010"},
    // subscripts
    {"arr[3] = 1", COND, "arr[3/2020] 1/2020 cmp:1000"},
    {"arr[a + 1] > 0", COND, "arr[a 1/2020 add] 0/2020 cmp:2000"},
    // IF_THEN_ELSE: the condition keeps the values below it
    {"if_then_else(a = 1, 'x', 'y')", VALUE, "choose(a 1/2020 cmp:1020 | 'x' | 'y')"},
    // built-in calls
    {"abs(a)", VALUE, "(a) fn2/1"},
    {"sub_string(s, 1, 3)", VALUE, "(s) (1/2020) (3/2020) fn87/3"},
    {"concat(s, t, 'z')", VALUE, "(s) (t) ('z') fn13/3"},
    {"today", VALUE, "fn94/0"},
    {"abs(a) + 1", VALUE, "(a) fn2/1 1/2020 add"},
    // named values, modes, typed literals
    {"true", VALUE, "1/2020"},
    {"red", VALUE, "64512/2080"},
    {"yes", VALUE, "'Y'"},
    {"show", VALUE, "mode:-1/2500"},
    {"{t '10:30:15.25'}", VALUE, "typed:37815/2100"},
};

struct type_case {
    const char* text;
    bool condition;
    int alpha, digits, decimals;
    char letter;
};

// A condition leaves a one-digit number whatever its operands are, so a set test on texts must not
// leave an alpha length behind.
const type_case type_cases[] = {
    {"7 / 2", VALUE, 0, 1, 4, 'N'},
    {"price + a", VALUE, 0, 7, 2, 'N'},
    {"s", VALUE, 10, 0, 0, 'A'},
    {"concat(s, t)", VALUE, 40, 0, 0, 'A'},
    {"a = 1", COND, 0, 1, 0, 'N'},
    {"s = 'abc' and a > 1", COND, 0, 1, 0, 'N'},
    {"s in ('FR', 'GB')", COND, 0, 1, 0, 'N'},
    {"a = 1 and s in ('FR', 'GB')", COND, 0, 1, 0, 'N'},
    {"d", VALUE, 0, 4, 0, 'D'},
    {"{t '10:30'}", VALUE, 0, 8, 0, 'T'},
    {"max_value(price)", VALUE, 0, 7, 2, 'N'},
    {"idx(2, s, t)", VALUE, 10, 0, 0, 'A'},
    {"show", VALUE, 0, 8, 0, 'N'},
    {"if_then_else(flag, s, t)", VALUE, 20, 0, 0, 'A'},
};

struct error_case {
    const char* text;
    bool condition;
    const char* message;  // the first diagnostic must contain it
};

// The braces take one-letter kinds: d and t are checked as date and time, x is refused as a
// conversion, and the longer {date '2004-01-31'} is a syntax error although its date is valid. For
// subscripts, 0 and 11 are refused, while arr[3] compiles in the chain table.
const error_case error_cases[] = {
    {"a = b = c", COND, "ERROR  Invalid operator"},
    {"s", COND, "ERROR  Invalid operator"},
    {"- 'x'", VALUE, "ERROR  Mixed numeric and alpha operands in expression"},
    {"s + 1", VALUE, "ERROR  Mixed numeric and alpha operands in expression"},
    {"a + 's'", VALUE, "ERROR  Mixed numeric and alpha operands in expression"},
    {"a = 1 and b", VALUE, "ERROR  Invalid operator"},
    {"a in ()", COND, "ERROR  Invalid set of values"},
    {"a in 1", COND, "ERROR  Sets must be enclosed in {} or ()"},
    {"a in (1 2", COND, "ERROR  ) missing"},
    {"a in (1, 'x')", COND, "ERROR  Mixed numeric and alpha operands in expression - 'x'"},
    {"s in ('x', 1)", COND, "ERROR  Mixed numeric and alpha operands in expression"},
    {"s in (a)", COND, "ERROR  Mixed numeric and alpha operands in expression"},
    {"a between 1", COND, "ERROR  AND missing from BETWEEN test"},
    {"a = (b", COND, "ERROR  Invalid operator"},
    {"count(*)", VALUE, "ERROR  Aggregate functions invalid here"},
    {"abs", VALUE, "ERROR  Function requires a parameter list"},
    {"abs()", VALUE, "ERROR  Invalid parameter list for function"},
    {"abs(s)", VALUE, "ERROR  Parameters not of correct type"},
    {"upper_case(a)", VALUE, "ERROR  Parameters not of correct type"},
    {"size_of(1)", VALUE, "ERROR  Field name expected"},
    {"{d '2004-02'}", VALUE, "ERROR  Invalid date"},
    {"{date '2004-01-31'}", VALUE, "ERROR  Syntax error"},
    {"{t '25:99'}", VALUE, "ERROR  Invalid time"},
    {"{x '1'}", VALUE, "ERROR  Conversion not supported for this data type"},
    {"arr[11]", VALUE, "ERROR  Literal subscript is out of range"},
    {"arr[0]", VALUE, "ERROR  Literal subscript is out of range"},
    {"arr[1.5]", VALUE, "ERROR  Invalid subscript expression"},
    {"arr[s]", VALUE, "ERROR  Invalid subscript expression"},
    {"arr", VALUE, "ERROR  Field requires a subscript"},
    {"a[1]", VALUE, "ERROR  Field should not be subscripted"},
    {"nosuch + 1", VALUE, "ERROR  Field not defined - 'nosuch'"},
    {"+", VALUE, "ERROR  Field name expected"},
};

}  // namespace

// NOT leaves no operation in the chain; it reverses the comparisons and connectives under it. not
// (a = 1 and b = 2) becomes a <> 1 or b <> 2: both comparisons change from 1 to 6, and becomes or,
// and the last digits become 2 because both are now OR terms.
TEST_F(expr_test, Chains) { expect_chains(chain_cases); }

TEST_F(expr_test, TypeState) {
    for (const type_case& c : type_cases) {
        // The framework has already run SetUp once for this test. Running it again for each row
        // keeps the type and diagnostics of one row out of the next, so SetUp must stay
        // repeatable.
        SetUp();
        compile(c.text, c.condition);
        EXPECT_EQ(diags(), "") << c.text;
        EXPECT_EQ(expr_type.alpha, c.alpha) << c.text;
        EXPECT_EQ(expr_type.digits, c.digits) << c.text;
        EXPECT_EQ(expr_type.decimals, c.decimals) << c.text;
        EXPECT_EQ(expr_type.letter, c.letter) << c.text;
    }
}

TEST_F(expr_test, Errors) { expect_errors(error_cases); }

TEST_F(expr_test, AggregatesWhereAllowed) {
    const chain_case cases[] = {
        {"count(*)", VALUE, "push_aggregate"},
        {"count()", VALUE, "push_aggregate"},
        {"count", VALUE, "push_aggregate"},
        {"sum(a) + 1", VALUE, "push_aggregate 1/2020 add"},
        {"count(distinct a)", VALUE, "push_aggregate"},
    };
    // The true argument admits aggregates; without it the error table expects count(*) to be
    // refused. In the chain an aggregate is a plain operand, so sum(a) + 1 shows no trace of a.
    expect_chains(cases, true);
    const error_case errors[] = {
        {"count(a)", VALUE, "ERROR  Invalid parameter list for function"},
        {"sum(max(a))", VALUE, "ERROR  Aggregate functions cannot be nested"},
        {"max(distinct a)", VALUE, "ERROR  DISTINCT invalid for this function"},
        {"sum(distinct a + 1)", VALUE, "ERROR  DISTINCT only applies to fields"},
    };
    expect_errors(errors, true);
}

TEST_F(expr_test, LiteralsOfTheirKind) {
    uint32_t chain = compile("{d '2004-01-31'}", VALUE);
    char expected[32];
    std::snprintf(expected, sizeof expected, "typed:%d/2080", date_make(31, 1, 2004));
    EXPECT_EQ(render(chain), expected);
    EXPECT_EQ(expr_type.letter, 'D');

    SetUp();
    source("translate 'Hello' + 1\n");
    // parse_expr is called directly to check its return value, 1 for alpha, so the test opens and
    // closes the level itself.
    push_level();
    EXPECT_EQ(parse_expr(), 1) << "a translatable text is alpha";
    pop_level();

    SetUp();
    // A translatable text becomes a text item instead of a literal in the chain; the 5 is the
    // length of Hello.
    EXPECT_EQ(render(compile("translate 'Hello'", VALUE)), "item1/5");
    EXPECT_EQ(text_item_count(), 1);

    SetUp();
    // The string is joined from pieces because a NUL inside a plain C literal would end it after
    // the first quote.
    EXPECT_EQ(render(compile("spaces", VALUE)), std::string("'") + '\0' + "'");
}

TEST_F(expr_test, DebugCallsCarryTheirToken) {
    debug_compile = true;
    uint32_t chain = compile("abs(a)", VALUE);
    // The first operation is the operand a, and its OPR_NEXT, a 24-bit big-endian address, leads
    // to the call. The opcode is asserted before OPR_B is followed to the stored keyword code,
    // since that reading is meant for OP_BUILTIN.
    const unsigned char* op = op_addr(get_be24(op_addr(chain) + OPR_NEXT));
    ASSERT_EQ(op[OPR_OPCODE], OP_BUILTIN);
    EXPECT_EQ(keyword_token(get_be32(op_addr(get_be24(op + OPR_B)))), KW_ABS);
}

TEST_F(expr_test, CharIsCompiledWithAWarning) {
    EXPECT_EQ(render(compile("char(a)", VALUE)), "(a) fn11/1");
    EXPECT_NE(diags().find("WARNING  CHAR function is replaced by STR"), std::string::npos);
    EXPECT_EQ(diag_errors, 0);
}

// str_concat and string_concat share the keyword of concat, but compile to their own code.
TEST_F(expr_test, StringConcatSpellingsKeepTheirOwnCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"str_concat(t, t)", "fn85/2"},    {"string_concat(t, t)", "fn85/2"}, {"str-concat(t, t)", "fn85/2"},
        {"stringconcat(t, t)", "fn85/2"}, {"concat(t, t)", "fn13/2"},        {"concatinate(t, t)", "fn13/2"},
    };
    for (auto& [expr, code] : cases) {
        SetUp();
        std::string ops = render(compile(expr, VALUE));
        EXPECT_NE(ops.find(code), std::string::npos) << expr << ": " << ops;
        EXPECT_EQ(diag_errors, 0) << expr << diags();
    }
}

TEST_F(expr_test, IfThenElseNeedsVersionFour) {
    compile("if_then_else(a = 1, 1, 2)", VALUE);
    EXPECT_EQ(opt_version, 4);
}

TEST_F(expr_test, OperatorStackLimit) {
    // An open parenthesis waits on the operator stack until it is closed, and none of these 200
    // is, so the stack has to reach its limit.
    std::string deep(200, '(');
    deep = "a = " + deep;
    for (int i = 0; i < 200; ++i) deep += " ";
    compile(deep, COND);
    EXPECT_NE(diags().find("ERROR  Expression too complex"), std::string::npos) << diags();
}

TEST_F(expr_test, InnerLevelsLeaveOuterOperatorsAlone) {
    // An expression compiled at an inner level (a subscript) never reduces operators of the outer
    // one: the subscript's chain holds only its own operations.
    uint32_t chain = compile("a * arr[b + c] - 1", VALUE);
    // The outer * is still pending when the subscript's + arrives, and it binds tighter. Without
    // the level boundary it would be reduced first, and mul would appear inside the brackets.
    EXPECT_EQ(render(chain), "a arr[b c add] mul 1/2020 sub");
}

TEST(builtin_table, EverySpellingSharesItsToken) {
    for (const char* w : {"add_months", "ascii_num", "concatinate", "date_to_julian", "valid_number"}) {
        int32_t code = keyword_lookup(w);
        ASSERT_NE(code, 0) << w;
        EXPECT_NE(builtin_find(code), nullptr) << w;
    }
    for (const builtin_entry* e = builtin_table; e->token; ++e) {
        EXPECT_GE(e->code, 1);
        EXPECT_LE(e->code, 202);
        // Comparing addresses finds duplicates: if two entries shared a token, the search could
        // return only one of them and the check would fail for the other.
        EXPECT_EQ(builtin_find(e->token), e) << "one entry per token: " << e->code;
    }
}
