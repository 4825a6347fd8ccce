// Every program gives its recorded results (tests/engine/expected, taken from the walk of the
// table operation by operation, which the decoded form agreed with): the same values, the same
// exit status and the same messages, for every storage form, over edge values and random ones: overflow truncated by
// the field, rounding into decimals, remainders of either sign, division by zero at an
// ordinary user's level and at a developer's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/engine/value_forms.h"

namespace {

// FORM stands for the declaration of the fields computed in.
const char* const template_source =
    "procedure main\n"
    "parameters a pic s9(9).9999 b pic s9(9).9999\n"
    "returning r1 FORM r2 FORM r3 FORM r4 FORM r5 FORM r6 FORM r7 FORM r8 pic s9(12).9999\n"
    "          r9 pic s9(12).9999 c1 pic 9(4) c2 pic 9(4) c3 pic s9(18) e1 FORM e2 FORM\n"
    "local field x FORM\n"
    "local field y FORM\n"
    "local field i pic 9(4)\n"
    "local field j pic s9(4)\n"
    "local field v FORM occurs 10 times\n"
    "  set x = a\n"
    "  set y = b\n"
    "  set r1 = x + y\n"
    "  set r2 = x - y * 3\n"
    "  set r3 = x * y\n"
    "  set r4 = x / y\n"
    "  set r5 = x % y\n"
    "  set r6 = 0 - x % 7\n"
    "  set r7 = x\n"
    "  set r7 += 1\n"
    "  set r7 -= 3\n"
    "  set r8 = (x + y) / 3\n"
    "  set r9 = x / (y - y)\n"
    "  set c1 = 0\n"
    "  set c2 = 0\n"
    "  set c3 = 0\n"
    "  for i = 1 to 10\n"
    "    set v[i] = x * i - y\n"
    "  end-for\n"
    "  for j = 10 down to 1 step 3\n"
    "    set c3 += v[j] % 5\n"
    "    if v[j] > x then\n"
    "      set c1 += 1\n"
    "    end-if\n"
    "    if v[j] <= 7 then\n"
    "      set c2 += 1\n"
    "    end-if\n"
    "    if x = y then\n"
    "      set c2 += 100\n"
    "    end-if\n"
    "  end-for\n"
    "  set i = 0\n"
    "  while i < 12\n"
    "    set i += 1\n"
    "    if i = 4 then\n"
    "      continue\n"
    "    end-if\n"
    "    if i > 9 then\n"
    "      break\n"
    "    end-if\n"
    "    set c3 += i\n"
    "  end-while\n"
    "  set e1 = v[x % 10 + 1]\n"
    "  set e2 = v[3] + v[10] / v[1]\n"
    "end-procedure\n";

std::string program_for(const std::string& form) { return with_form(template_source, form); }

class decoded_paths : public ::testing::TestWithParam<form_level> {};

TEST_P(decoded_paths, GivesTheRecordedResults) {
    engine_root root(GetParam().level);
    ASSERT_EQ(root.compile_text("paths", program_for(GetParam().form)), 0) << GetParam().form;
    std::vector<std::pair<std::string, std::string>> cases = edge_decimal_pairs();
    cases.insert(cases.end(), {{"-7", "3"}, {"7", "-3"}, {"99999", "99999"}, {"100000", "3"}});
    std::mt19937 gen(20261227);
    for (int i = 0; i < 8; ++i) cases.emplace_back(random_decimal(gen), random_decimal(gen));
    for (auto& [a, b] : cases) {
        expect_recorded(root, "paths", {a, b}, GetParam().form);
    }
}

INSTANTIATE_TEST_SUITE_P(
    storage_forms, decoded_paths,
    ::testing::Values(form_level{"pic s9(4)", 5}, form_level{"pic 9(4)", 5}, form_level{"pic s9(9)", 5},
                      form_level{"pic 9(9)", 5}, form_level{"pic s9(8)", 5}, form_level{"pic 9(8)", 5},
                      form_level{"pic s9(13)", 5}, form_level{"pic 9(13)", 5},
                      form_level{"pic s9(18)", 5}, form_level{"pic 9(18)", 5}, form_level{"pic s9(5).99 type zoned", 5},
                      form_level{"pic 9(5) type zoned", 5}, form_level{"type decimal pic s9(7).99", 5},
                      form_level{"type packed pic s9(7).99", 5}, form_level{"type float", 5},
                      form_level{"pic s9(5).9 rounded", 5}, form_level{"pic s9(6).999", 5},
                      form_level{"pic s9(9)", 9}, form_level{"type float", 9}), form_level_name);

// Calls: arguments that are fields, literals, expressions and texts, results into fields of
// the same and of other forms.
const char* const calls_source =
    "procedure main\n"
    "parameters a pic s9(9).99 b pic s9(9).99\n"
    "returning r1 pic s9(12).99 r2 pic s9(4) r3 pic x(12) r4 type float\n"
    "local field i pic 9(4)\n"
    "local field t pic x(12)\n"
    "  set r1 = 0\n"
    "  for i = 1 to 3\n"
    "    do twice parameters a i * b + 1 'text' returning r2 t r4\n"
    "    set r1 += r2\n"
    "  end-for\n"
    "  set r3 = t\n"
    "end-procedure\n"
    "\n"
    "procedure twice\n"
    "parameters p pic s9(9).99 q pic s9(7) w pic x(6)\n"
    "returning s pic s9(9).99 u pic x(12) f type float\n"
    "  set s = p * 2 + q\n"
    "  set u = w\n"
    "  set f = q / 3\n"
    "end-procedure\n";

TEST(decoded_paths, CallsAgree) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("paths", calls_source), 0);
    for (auto [a, b] : std::vector<std::pair<const char*, const char*>>{
             {"0", "0"}, {"1.5", "-2.25"}, {"16383.99", "3"}, {"-99999999.99", "99999999.99"}, {"7", "0.5"}}) {
        expect_recorded(root, "paths", {a, b});
    }
    run_result r = root.run("paths", {"1.5", "-2.25"});
    // q is -1, -4 and -6 (rounded half away from zero), s is 3 + q.
    EXPECT_EQ(r.params, "-2\n-3\ntext\n-2\n") << r.output;
}

// The program, compiled in a root of a user of level 5 and in one of level 9, gives its recorded
// results for each pair of arguments in both (the level names the context).
void expect_recorded_at_levels(const char* source, const std::vector<std::pair<std::string, std::string>>& cases) {
    for (int level : {5, 9}) {
        engine_root root(level);
        ASSERT_EQ(root.compile_text("paths", source), 0);
        for (const auto& [a, b] : cases) expect_recorded(root, "paths", {a, b}, std::to_string(level));
    }
}

// The program, compiled in a root of a user of level 5 and run with the arguments, ends with
// status 0 and returns the parameters.
::testing::AssertionResult gives_at_level_5(const std::string& source, const std::vector<std::string>& args,
                                            const std::string& params) {
    engine_root root(5);
    if (root.compile_text("paths", source) != 0) return ::testing::AssertionFailure() << "the program does not compile";
    return run_gives(root, "paths", args, params);
}

// A known result, worked out by hand.
TEST(decoded_paths, KnownResults) {
    EXPECT_TRUE(gives_at_level_5(program_for("pic s9(9)"), {"7", "3"},
                                 "10\n-2\n21\n2\n1\n0\n5\n3.3333\n7\n3\n1\n48\n53\n35\n"));
}

// Loops inside loops whose bodies hold only numeric statements (run in one walk of the decoded
// form), beside loops whose bodies leave early, a body that ends in a condition found false,
// and a division by zero inside the innermost body.
const char* const loops_source =
    "procedure main\n"
    "parameters n pic s9(4) d pic s9(4)\n"
    "returning s1 pic s9(12) s2 pic s9(12) s3 pic s9(12).99 s4 pic 9(4) s5 pic s9(4)\n"
    "local field i pic s9(4)\n"
    "local field j pic s9(4)\n"
    "local field k pic s9(4)\n"
    "local field t pic s9(6).99\n"
    "  set s1 = 0\n"
    "  set s2 = 0\n"
    "  set s3 = 0\n"
    "  set s4 = 0\n"
    "  for i = 1 to n\n"
    "    for j = i down to 1 step 2\n"
    "      set s1 += i * j\n"
    "      for k = 0 to j\n"
    "        set t = k / d\n"
    "        set s3 += t\n"
    "      end-for\n"
    "      if j % 3 = 0 then\n"
    "        set s2 += j\n"
    "      end-if\n"
    "    end-for\n"
    "    if i > 2 then\n"
    "      set s4 += 1\n"
    "    end-if\n"
    "  end-for\n"
    "  set s5 = 0\n"
    "  for i = 1 to n\n"
    "    for j = 1 to n\n"
    "      if j > i then\n"
    "        break\n"
    "      end-if\n"
    "      set s5 += 1\n"
    "    end-for\n"
    "  end-for\n"
    "end-procedure\n";

TEST(decoded_paths, NestedLoopsAgree) {
    expect_recorded_at_levels(loops_source,
                              {{"0", "1"}, {"1", "1"}, {"7", "3"}, {"12", "-7"}, {"30", "9999"}, {"-3", "2"}, {"5", "0"}});
    // s1: i*j over j = i, i-2, ... (1 + 4 + 9 + 3 + 16 + 8); s2: the j divisible by 3 (3);
    // s3: k/2 over k = 0..j (0.5 + 1.5 + 3 + 0.5 + 5 + 1.5); s4: i = 3 and 4; s5: 1 + 2 + 3 + 4.
    EXPECT_TRUE(gives_at_level_5(loops_source, {"4", "2"}, "41\n3\n12\n2\n10\n"));
}

// Whole-number statements on binary fields near the bounds where sums stop being exact in a
// double (2^52, 2^53) and at the ends of each width (the low bits of a large sum shown through
// a narrow field it is copied into): accumulation by a field and by a constant
// on either side of the bound, remainders of either sign by fields and constants, comparisons.
const char* const whole_source =
    "procedure main\n"
    "parameters a pic s9(18) b pic s9(13) c pic s9(4)\n"
    "returning r1 pic s9(18) r2 pic 9(18) r3 pic s9(13) r4 pic s9(4) r5 pic 9(4) r6 pic s9(18)\n"
    "          r7 pic s9(18) r8 pic s9(18) r9 pic s9(4) r10 pic 9(4)\n"
    "local field i pic s9(4)\n"
    "  set r1 = a\n"
    "  set r2 = a\n"
    "  set r3 = b\n"
    "  set r4 = c\n"
    "  set r5 = c\n"
    "  set r6 = 0\n"
    "  set r7 = 0\n"
    "  set r8 = 0\n"
    "  for i = 1 to 3\n"
    "    set r1 += b\n"
    "    set r1 += 1\n"
    "    set r2 -= b\n"
    "    set r2 -= 2\n"
    "    set r3 += c\n"
    "    set r3 -= 4503599627370495\n"
    "    set r4 += b\n"
    "    set r5 -= c\n"
    "    set r6 += b % c\n"
    "    set r6 += b % -7\n"
    "    set r6 += c % 0\n"
    "    if b > c then\n"
    "      set r7 += 1\n"
    "    end-if\n"
    "    if b <= 140737488355327 then\n"
    "      set r7 += 10\n"
    "    end-if\n"
    "    if c = i then\n"
    "      set r8 += 1\n"
    "    end-if\n"
    "  end-for\n"
    "  set r9 = r1\n"
    "  set r10 = r2\n"
    "end-procedure\n";

TEST(decoded_paths, WholeNumbersAgree) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("paths", whole_source), 0);
    std::vector<std::vector<std::string>> cases = {
        {"0", "0", "0"},
        {"4503599627370494", "1", "2"},
        {"4503599627370495", "-1", "-2"},
        {"-4503599627370496", "-3", "3"},
        {"9007199254740991", "7", "-7"},
        {"-9007199254740993", "140737488355327", "32767"},
        {"999999999999999999", "-140737488355328", "-32768"},
        {"-999999999999999999", "9999999999999", "1"},
        {"4503599627370490", "-9999999999999", "9999"},
    };
    std::mt19937 gen(1227);
    for (auto& args : random_whole_args(gen, 6, {{-(1ll << 53), 1ll << 53}, {-9999999999999ll, 9999999999999ll}, {-9999, 9999}}))
        cases.push_back(args);
    for (const auto& args : cases) expect_recorded(root, "paths", args);
    // r3 keeps the 48 bits of its six bytes: 2^52 - 1 taken off is 1 added; r6: three times
    // (-7 % 3) + (-7 % -7) + (3 % 0) = -1 + 0 + 3; r7: b <= the bound each time; r8: c = i once.
    EXPECT_TRUE(run_gives(root, "paths", {"10", "-7", "3"}, "-8\n25\n5\n-18\n0\n6\n30\n1\n-8\n25\n"));
}

// Calls that the decoded form carries out itself (procedures of plain numeric statements that
// call nothing) beside calls it runs through run_procedure (a text argument, a procedure that
// calls another, one without statements): arguments copied whole (an array among them) or
// computed, results copied, converted into another form, into array elements by a subscript
// (out of range for some arguments), and fewer results taken than the procedure returns.
const char* const leaf_calls_source =
    "procedure main\n"
    "parameters a pic s9(9).99 b pic s9(9).99\n"
    "returning r1 pic s9(12).99 r2 pic s9(4) r3 pic s9(9) r4 type float r5 pic s9(9) r6 pic 9(4)\n"
    "          r7 pic s9(6) r8 pic s9(13) r9 pic s9(9) r10 pic x(8)\n"
    "local field i pic 9(4)\n"
    "local field x pic s9(9)\n"
    "local field v pic s9(6) occurs 4 times\n"
    "local field w pic s9(6) occurs 4 times\n"
    "local field z type float\n"
    "  set r1 = 0\n"
    "  set r3 = 0\n"
    "  set x = a\n"
    "  for i = 1 to 4\n"
    "    set w[i] = x * i\n"
    "  end-for\n"
    "  for i = 1 to 4\n"
    "    do mixed parameters a i * b + 1 x w returning r2 v[i] z r8\n"
    "    set r1 += r2\n"
    "    set r3 += v[i]\n"
    "  end-for\n"
    "  do counts parameters x returning r5 r6\n"
    "  do counts parameters r1 returning r7\n"
    "  do counts parameters 5 returning v[x % 6]\n"
    "  do wrapper parameters b returning r9\n"
    "  do named parameters 'abc' returning r10\n"
    "  do nothing\n"
    "  set r4 = z + v[1] + v[4]\n"
    "end-procedure\n"
    "\n"
    "procedure mixed\n"
    "parameters p pic s9(9).99 q pic s9(7) k pic s9(9) arr pic s9(6) occurs 4 times\n"
    "returning s pic s9(4) e pic s9(6) f type float g pic s9(13)\n"
    "  set s = p * 2 + q\n"
    "  set e = arr[2] - k\n"
    "  set f = q / 3\n"
    "  set g = k * k\n"
    "end-procedure\n"
    "\n"
    "procedure counts\n"
    "parameters c pic s9(9)\n"
    "returning d pic s9(9) h pic s9(9)\n"
    "  set d = c % 1000\n"
    "  set h = c / 7\n"
    "end-procedure\n"
    "\n"
    "procedure wrapper\n"
    "parameters n pic s9(9).99\n"
    "returning m pic s9(9)\n"
    "  do counts parameters n returning m\n"
    "  set m += 1\n"
    "end-procedure\n"
    "\n"
    "procedure named\n"
    "parameters t pic x(8)\n"
    "returning u pic x(8)\n"
    "  set u = t\n"
    "end-procedure\n"
    "\n"
    "procedure nothing\n"
    "local field n pic 9(4)\n"
    "  set n = 1\n"
    "end-procedure\n";

TEST(decoded_paths, DecodedCallsAgree) {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"0", "0"},          {"1.5", "-2.25"},    {"16383.99", "3"},   {"-99999999.99", "99999999.99"},
        {"7", "0.5"},        {"999999999.99", "-999999999.99"},        {"-5", "12345.67"},
        {"3", "-0.005"},     {"-32768", "32767"},
    };
    std::mt19937 gen(27122026);
    for (int i = 0; i < 4; ++i) cases.emplace_back(random_decimal(gen), random_decimal(gen));
    expect_recorded_at_levels(leaf_calls_source, cases);
    // q = 2i + 1: s = 14 + q summed (17 + 19 + 21 + 23); e = w[2] - x = 7 four times; f = 9 / 3;
    // g = 49; counts of x = 7: 7 and 1; of r1 = 80: 80; r9 = 2 % 1000 + 1; r4 = 3 + v[1] + v[4]
    // (v[1] = 5 % 1000 since x % 6 = 1).
    EXPECT_TRUE(gives_at_level_5(leaf_calls_source, {"7", "2"}, "80\n23\n28\n15\n7\n1\n80\n49\n3\nabc\n"));
}

// Whole-number trees on binary fields of every width, near 2^53 where sums and products stop
// being exact in a double: stores of a sum, difference, product, negation and remainder,
// comparisons of remainders and products, accumulation of a difference, subscripts computed
// from fields, and FOR loops whose step and comparison run at once (up and down, bounds that are
// constants, fields and expressions, a counter passing 2^53).
const char* const whole_trees_source =
    "procedure main\n"
    "parameters a pic s9(18) b pic s9(13) c pic s9(4) d pic 9(9) e pic s9(18)\n"
    "returning r1 pic s9(18) r2 pic s9(13) r3 pic s9(4) r4 pic 9(9) r5 pic s9(18) r6 pic s9(4)\n"
    "          r7 pic s9(18) r8 pic s9(18) r9 pic 9(18) r10 pic s9(9) r11 pic s9(18)\n"
    "local field v pic s9(4) occurs 5 times\n"
    "local field i pic s9(4)\n"
    "local field x pic s9(18)\n"
    "local field u pic 9(4)\n"
    "  set r1 = a + b\n"
    "  set r2 = b - a\n"
    "  set r3 = c * c\n"
    "  set r4 = d * c\n"
    "  set r5 = a * c\n"
    "  set r6 = 0 - c\n"
    "  set r7 = a % b\n"
    "  set r8 = 0\n"
    "  set r9 = a - d\n"
    "  set r10 = 0\n"
    "  for i = 1 to 5\n"
    "    set v[i] = i * c\n"
    "  end-for\n"
    "  for i = 0 to 4\n"
    "    if a % 3 = b % 3 then\n"
    "      set r8 += 1\n"
    "    end-if\n"
    "    if c * 2 > i * d then\n"
    "      set r8 += 10\n"
    "    end-if\n"
    "    set r10 += v[i + 1] * c\n"
    "    set r8 += a - b\n"
    "    set r10 += v[d % 5 + 1]\n"
    "  end-for\n"
    "  set r11 = 0\n"
    "  for x = e to e + 4 step 2\n"
    "    set r11 += x % 1000\n"
    "  end-for\n"
    "  for i = c down to c - 7 step 3\n"
    "    set r11 += i\n"
    "  end-for\n"
    "  for u = 1 to d % 6\n"
    "    set r11 += u\n"
    "  end-for\n"
    "  for u = c % 7 + 9 down to 3\n"
    "    set r11 += 1\n"
    "  end-for\n"
    "end-procedure\n";

TEST(decoded_paths, WholeTreesAgree) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("paths", whole_trees_source), 0);
    // e stays below 2^54 in magnitude: there a step of 2 is still exact in a double, so the
    // loop on it ends through either path.
    std::vector<std::vector<std::string>> cases = {
        {"0", "0", "0", "0", "0"},
        {"9007199254740991", "1", "2", "3", "9007199254740990"},
        {"9007199254740992", "-1", "-2", "999999999", "9007199254740991"},
        {"-9007199254740991", "-9999999999999", "9999", "1", "-9007199254740993"},
        {"4503599627370497", "3", "3", "4", "18014398509481970"},
        {"3002399751580331", "7", "-3", "5", "-18014398509481970"},
        {"999999999999999999", "9999999999999", "-9999", "999999999", "-3"},
        {"-999999999999999999", "-1", "1", "2", "9007199254740989"},
        {"1801439850948198", "-4503599627370496", "5", "0", "-9007199254740990"},
    };
    std::mt19937 gen(2712);
    for (auto& args : random_whole_args(gen, 6,
                                        {{-(1ll << 54), 1ll << 54},
                                         {-9999999999999ll, 9999999999999ll},
                                         {-9999, 9999},
                                         {0, 999999999},
                                         {-(1ll << 53), 1ll << 53}}))
        cases.push_back(args);
    for (const auto& args : cases) expect_recorded(root, "paths", args);
    // r7: 10 % -7 = 3; r8: 10 % 3 = 1 against -7 % 3 = -1 never, c * 2 > 2i for i = 0..2, five
    // times 17; r10: v[i+1] * 3 = 9i + 9 summed (135) and v[3] = 9 five times (45); r11:
    // x = 1000, 1002, 1004 (0 + 2 + 4), i = 3, 0, -3 (0), u = 1, 2 (3), u = 12 down to 3 (10).
    EXPECT_TRUE(run_gives(root, "paths", {"10", "-7", "3", "2", "1000"}, "3\n-17\n9\n6\n30\n-3\n3\n115\n8\n180\n19\n"));
}

// FOR loops whose counter is a field of FORM, up and down, to bounds that are a field, a
// constant and an expression, with conditions comparing fields with fields, constants with
// fields and expressions with constants: the loops' step, their comparison and the conditions
// are chosen for each form and kind of operand. The bounds stay inside what a counter of the
// form holds, so that every loop ends; LOW and HIGH stand for constants near its top.
const char* const counters_source =
    "procedure main\n"
    "parameters a pic s9(18) b pic s9(18)\n"
    "returning r1 pic s9(18) r2 pic s9(18) r3 pic s9(18) r4 pic s9(18) r5 pic s9(18)\n"
    "local field i FORM\n"
    "local field n FORM\n"
    "local field k FORM\n"
    "  set n = b\n"
    "  set k = a\n"
    "  set r1 = 0\n"
    "  set r2 = 0\n"
    "  set r3 = 0\n"
    "  set r4 = 0\n"
    "  set r5 = 0\n"
    "  for i = k to n\n"
    "    set r1 += 1\n"
    "    if i > n then\n"
    "      set r2 += 100\n"
    "    end-if\n"
    "    if i % 4 = 1 then\n"
    "      set r2 += 1\n"
    "    end-if\n"
    "    if 3 < i then\n"
    "      set r3 += 1\n"
    "    end-if\n"
    "    if i = k then\n"
    "      set r3 += 10\n"
    "    end-if\n"
    "    if i * 3 > 10 then\n"
    "      set r3 += 100\n"
    "    end-if\n"
    "    if i - 2 = 3 then\n"
    "      set r2 += 1000\n"
    "    end-if\n"
    "    if i + 7 < 12 then\n"
    "      set r2 += 10000\n"
    "    end-if\n"
    "  end-for\n"
    "  for i = n down to k + 3 step 3\n"
    "    set r4 += i % 1000\n"
    "    if n - i <= 6 then\n"
    "      set r4 += 1000\n"
    "    end-if\n"
    "  end-for\n"
    "  for i = LOW to HIGH\n"
    "    set r5 += 1\n"
    "  end-for\n"
    "  for i = k to k + 5\n"
    "    set r5 += 10\n"
    "  end-for\n"
    "end-procedure\n";

struct counter_case {
    const char* form;
    long long max;  // the largest value the form holds (a bound one below it leaves the loops room)
    bool has_sign;
};

class decoded_counters : public ::testing::TestWithParam<counter_case> {};

TEST_P(decoded_counters, CountersAndConditionsAgree) {
    const counter_case& c = GetParam();
    engine_root root(5);
    std::string source = counters_source;
    source.replace(source.find("LOW"), 3, std::to_string(c.max - 9));
    source.replace(source.find("HIGH"), 4, std::to_string(c.max - 1));
    ASSERT_EQ(root.compile_text("paths", with_form(source, c.form)), 0) << c.form;
    long long top = c.max - 12;
    std::vector<std::pair<long long, long long>> cases = {
        {0, 0}, {1, 10}, {5, 4}, {top, c.max - 6}, {top - 40, top}, {c.max - 20, c.max - 20},
    };
    if (c.has_sign) cases.insert(cases.end(), {{-7, 9}, {-3, -1}, {-(c.max - 12), -(c.max - 40)}});
    std::mt19937 gen(1227 + static_cast<unsigned>(c.max % 1000));
    for (int i = 0; i < 4; ++i) {
        long long from = std::uniform_int_distribution<long long>(c.has_sign ? -(c.max - 60) : 0, c.max - 60)(gen);
        cases.emplace_back(from, from + std::uniform_int_distribution<long long>(-3, 40)(gen));
    }
    for (auto [a, b] : cases) {
        std::vector<std::string> args = {std::to_string(a), std::to_string(b)};
        expect_recorded(root, "paths", args, c.form);
    }
    // r1: ten passes; r2: i = 1, 5, 9, then 1000 for i = 5 and 10000 for i = 1 to 4; r3: i = 4
    // to 10, 10 for the first and 100 for i = 4 to 10; r4: i = 10, 7, 4,
    // each 6 or less below n; r5: nine passes and six.
    EXPECT_TRUE(run_gives(root, "paths", {"1", "10"}, "10\n41003\n717\n3021\n69\n")) << c.form;
}

// Each counter form, the largest value it holds, and whether it has a sign.
const counter_case counter_forms[] = {
    {"pic s9(4)", 9999, true},
    {"pic 9(4)", 9999, false},
    {"pic s9(9)", 999999999, true},
    {"pic 9(9)", 999999999, false},
    {"pic s9(13)", 9999999999999ll, true},
    {"pic 9(13)", 9999999999999ll, false},
    {"pic s9(18)", 9007199254740990ll, true},
    {"pic 9(18)", 9007199254740990ll, false},
    {"pic s9(5) type zoned", 99999, true},
    {"type float", 999999999, true},
};
std::string form_name(const ::testing::TestParamInfo<counter_case>& i) { return "form_" + std::to_string(i.index); }

INSTANTIATE_TEST_SUITE_P(counter_forms, decoded_counters, ::testing::ValuesIn(counter_forms), form_name);

// FOR loops whose bodies are only conditions, GOTOs and sums of fields and constants: a sum the
// body reads again (in a condition and as another sum's operand) and writes twice, an IF with
// ELSE, each comparison both ways, sums that leave what their field holds (truncated by the
// field) or what a double holds exactly, a loop down with a step, a bound the body lowers that
// is the body's own sum, a counter near the top of its form (HIGH), sums of trees (an element
// among them, its subscript outside the field when a is 3). Every loop ends whatever the
// arguments (an unsigned counter never steps below zero).
const char* const own_loops_source =
    "procedure main\n"
    "parameters a pic s9(18) b pic s9(18)\n"
    "returning r1 FORM r2 pic s9(18) r3 pic 9(4) r4 FORM r5 pic s9(18) r6 pic s9(18) r7 pic s9(18)\n"
    "local field i FORM\n"
    "local field n FORM\n"
    "local field k FORM\n"
    "local field m FORM\n"
    "local field v FORM occurs 5 times\n"
    "  set n = b\n"
    "  set k = a\n"
    "  set r1 = 0\n"
    "  set r2 = 0\n"
    "  set r3 = 0\n"
    "  set r4 = 0\n"
    "  set r5 = 0\n"
    "  set r6 = 0\n"
    "  set r7 = 0\n"
    "  for i = k to n\n"
    "    if i % 3 <> 1 then\n"
    "      set r1 += i\n"
    "    else\n"
    "      set r1 -= 2\n"
    "    end-if\n"
    "    if r1 > 20 then\n"
    "      set r2 += r1\n"
    "    end-if\n"
    "    set r1 += 1\n"
    "    set r3 += 30000\n"
    "    if n > i then\n"
    "      set r4 += 1\n"
    "    end-if\n"
    "    if i = k then\n"
    "      set r4 -= 10\n"
    "    end-if\n"
    "    if i * 5 >= 20 then\n"
    "      set r5 += 7\n"
    "    end-if\n"
    "    if i - 1 < 3 then\n"
    "      set r5 -= i\n"
    "    end-if\n"
    "    if i + 2 <= 6 then\n"
    "      set r6 += 1\n"
    "    end-if\n"
    "  end-for\n"
    "  set m = k + 3\n"
    "  for i = n down to m step 3\n"
    "    set r6 += i\n"
    "    if i <> k then\n"
    "      set r6 -= 1\n"
    "    end-if\n"
    "  end-for\n"
    "  set m = n + 2\n"
    "  for i = k to m\n"
    "    set m -= 1\n"
    "    set r7 += i\n"
    "  end-for\n"
    "  set m = HIGH - 8\n"
    "  set n = m + 3\n"
    "  for i = m to HIGH\n"
    "    if i > n then\n"
    "      set r7 += 1000\n"
    "    end-if\n"
    "    set r7 += 1\n"
    "  end-for\n"
    "  set v[1] = 1\n"
    "  set v[2] = 2\n"
    "  set v[3] = 3\n"
    "  set v[4] = 4\n"
    "  set v[5] = 5\n"
    "  set n = b\n"
    "  for i = k to n\n"
    "    set r5 += i * 2 - k\n"
    "    set r6 += v[i % 5 + 1]\n"
    "  end-for\n"
    "  if a = 3 then\n"
    "    for i = 1 to 9\n"
    "      set r7 += v[i]\n"
    "    end-for\n"
    "  end-if\n"
    "end-procedure\n";

class decoded_own_loops : public ::testing::TestWithParam<counter_case> {};

TEST_P(decoded_own_loops, LoopsOfTheirOwnAgree) {
    const counter_case& c = GetParam();
    engine_root root(5);
    std::string source = own_loops_source;
    for (size_t at; (at = source.find("HIGH")) != std::string::npos;) source.replace(at, 4, std::to_string(c.max - 1));
    ASSERT_EQ(root.compile_text("paths", with_form(source, c.form)), 0) << c.form;
    long long top = c.max - 40;
    std::vector<std::pair<long long, long long>> cases = {
        {0, 0}, {1, 10}, {5, 4}, {0, 400}, {3, 20}, {top, c.max - 2}, {c.max - 9, c.max - 9},
    };
    if (c.has_sign) cases.insert(cases.end(), {{-7, 12}, {-30, -1}, {-(c.max - 2), -(c.max - 40)}});
    // Sums of the counter beyond what a double holds exactly (an eight-byte field near 2^53).
    if (c.max > 9000000000000000ll) cases.emplace_back(9007199254740000ll, 9007199254740100ll);
    std::mt19937 gen(2712 + static_cast<unsigned>(c.max % 1000));
    for (int i = 0; i < 4; ++i) {
        long long from = std::uniform_int_distribution<long long>(c.has_sign ? -(c.max - 900) : 0, c.max - 900)(gen);
        cases.emplace_back(from, from + std::uniform_int_distribution<long long>(-3, 700)(gen));
    }
    for (auto [a, b] : cases) expect_recorded(root, "paths", {std::to_string(a), std::to_string(b)}, c.form);
    if (!c.has_sign) return;
    // r1: 1 to 10 added but for 1, 4, 7 and 10 (2 taken off instead), 1 more each pass; r2: r1
    // from the pass where it passes 20; r3: 300,000 in two bytes; r4: 9 - 10; r5: 7 for i = 4 to
    // 10, less 1 + 2 + 3, then 2 * 55 - 10; r6: four passes, then 10 + 7 + 4 less 3, then the
    // elements 2, 3, 4, 5, 1 twice; r7: 1 to 6 (m from 12 down to 6), then nine passes, five of
    // them over n.
    EXPECT_TRUE(run_gives(root, "paths", {"1", "10"}, "35\n94\n37856\n-1\n143\n52\n5030\n")) << c.form;
}

// Every form but the float: a loop of its own takes whole-number counters.
INSTANTIATE_TEST_SUITE_P(own_loop_forms, decoded_own_loops,
                         ::testing::ValuesIn(std::begin(counter_forms), std::end(counter_forms) - 1), form_name);


// Six-byte binary fields (nine to thirteen digits, money of eleven) read by every decoded path: a
// flat program, element reads and their comparison, conditions against a constant and a field, a
// FOR counter read by a sum, money, a call's argument; each beside a field holding -1 (its bytes
// all ones) or at the end of its area, at values where the six bytes' halves and sign change.
const char* const six_byte_source =
    "field g1 pic s9(13)\n"
    "field g2 pic s9(4)\n"
    "field g3 pic 9(9)\n"
    "procedure main\n"
    "parameters v pic s9(13) u pic 9(9) m pic s9(9).99\n"
    "returning r1 pic s9(15) r2 pic s9(15) r3 pic 9(6) r4 pic s9(15) r5 pic s9(13).99 r6 pic s9(15)\n"
    "local field k pic 9(4) e pic s9(13) occurs 3 times f pic s9(4) w pic s9(13) c pic s9(13)\n"
    "  set g2 = -1\n"
    "  set f = -1\n"
    "  set g1 = v\n"
    "  set g3 = u\n"
    "  set c = v\n"
    "  set r1 = g1 * 2 + g3 - c\n"
    "  set r2 = 0\n"
    "  set r3 = 0\n"
    "  for k = 1 to 3\n"
    "    set e[k] = c - k\n"
    "  end-for\n"
    "  for k = 1 to 2\n"
    "    set r2 += e[k]\n"
    "    if e[k] > e[k + 1] then\n"
    "      set r3 += 1\n"
    "    end-if\n"
    "  end-for\n"
    "  if g1 < 0 then\n"
    "    set r3 += 10\n"
    "  end-if\n"
    "  if g3 > 65535 then\n"
    "    set r3 += 100\n"
    "  end-if\n"
    "  if c = g1 then\n"
    "    set r3 += 1000\n"
    "  end-if\n"
    "  set r4 = 0\n"
    "  for w = c - 3 to c\n"
    "    set r4 += w\n"
    "  end-for\n"
    "  set r5 = m + m\n"
    "  do twice parameters c returning r6\n"
    "end-procedure\n"
    "procedure twice\n"
    "parameters p pic s9(13)\n"
    "returning q pic s9(15)\n"
    "  set q = p + p\n"
    "end-procedure\n";

TEST(decoded_paths, SixByteFieldsReadTheirOwnBytes) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("six", six_byte_source), 0);
    struct six_case { long long v, u, m; };  // m in cents
    const six_case cases[] = {
        {0, 0, 0}, {-1, 65535, -1}, {1, 65536, 1}, {65535, 999999999, 99999999999}, {-65536, 4294967, -99999999999},
        {4294967295, 16777216, 4294967295}, {-4294967296, 1, -4294967296}, {140737488355, 0, 65536},
        {9999999999998, 999999999, 1}, {-9999999999996, 65537, -65537}, {-281474976, 7, 0},
    };
    for (const six_case& c : cases) {
        long long r3 = 2 + (c.v < 0 ? 10 : 0) + (c.u > 65535 ? 100 : 0) + 1000;
        std::string want;
        for (long long x : {c.v + c.u, 2 * c.v - 3, r3, 4 * c.v - 6}) want += std::to_string(x) + "\n";
        want += shown_units(2 * c.m, 2) + "\n" + std::to_string(2 * c.v) + "\n";
        EXPECT_TRUE(run_gives(root, "six", {std::to_string(c.v), std::to_string(c.u), shown_units(c.m, 2)}, want)) << c.v;
    }
}

}  // namespace
