// Calls carried out by the decoded form (arguments copied or computed, constants stored once,
// results copied or converted) give their recorded results (tests/engine/expected), for
// parameters of every storage form: binary fields of two, four, six and eight bytes signed and
// unsigned, zoned, decimal, base-100 and float fields, texts of different lengths, arguments
// and results of other forms (truncated and rounded), calls from a recursive procedure, and a
// callee that divides by zero at an ordinary user's level and at a developer's. Calls in loops,
// and a DO's frame kept from one call to the next: local fields back at their initial values on
// every call, and a run-time error in a later call reported with its frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/engine/value_forms.h"

namespace {

// FORM stands for the parameters' form.
const char* const calls_template =
    "procedure main\n"
    "parameters a pic s9(9).9999 b pic s9(9).9999\n"
    "returning r1 FORM r2 FORM r3 FORM r4 pic s9(3) r5 pic s9(5).9 rounded r6 pic 9(4)\n"
    "          r7 FORM r8 pic x(3) r9 pic x(14) r10 FORM r11 FORM r12 pic s9(18) r13 FORM\n"
    "local field x FORM\n"
    "local field y FORM\n"
    "local field z FORM\n"
    "local field i pic 9(4)\n"
    "local field t pic x(4)\n"
    "  set x = a\n"
    "  set y = b\n"
    "  set t = 'wxyz'\n"
    "  do add_two parameters x y returning r1\n"
    "  do add_two parameters x 3 returning r2\n"
    "  do add_two parameters a b returning r3\n"
    "  do add_two parameters x y returning r4\n"
    "  do add_two parameters x y returning r5\n"
    "  do add_two parameters -7 x returning r6\n"
    "  do both parameters x 12 returning r7 z\n"
    "  do texts parameters t 'abcdefghij' returning r8 r9\n"
    "  set r10 = 0\n"
    "  for i = 1 to 6\n"
    "    do add_two parameters x i returning z\n"
    "    set r10 += z\n"
    "  end-for\n"
    "  do twice parameters y 3 returning r11\n"
    "  set r12 = 0\n"
    "  do descend parameters 4 x returning r12\n"
    "  do divides parameters x y returning r13\n"
    "end-procedure\n"
    "\n"
    "procedure add_two\n"
    "parameters p FORM q FORM\n"
    "returning s FORM\n"
    "  set s = p + q\n"
    "end-procedure\n"
    "\n"
    "procedure both\n"
    "parameters p FORM q FORM\n"
    "returning s FORM u FORM\n"
    "  set s = p - q\n"
    "  set u = q * 2\n"
    "end-procedure\n"
    "\n"
    "procedure texts\n"
    "parameters u pic x(4) w pic x(10)\n"
    "returning v pic x(10) z pic x(14)\n"
    "  set v = w\n"
    "  set z = u\n"
    "end-procedure\n"
    "\n"
    "procedure twice\n"
    "parameters p FORM n pic 9(4)\n"
    "returning s FORM\n"
    "local field i pic 9(4)\n"
    "  set s = 0\n"
    "  for i = 1 to n\n"
    "    do add_two parameters s p returning s\n"
    "  end-for\n"
    "end-procedure\n"
    "\n"
    // Recursion: each level calls add_two while the levels above it are alive.
    "procedure descend\n"
    "parameters n pic 9(4) p FORM\n"
    "returning s pic s9(18)\n"
    "local field m pic 9(4)\n"
    "local field q FORM\n"
    "  set s = 0\n"
    "  if n > 0 then\n"
    "    set m = n - 1\n"
    "    do descend parameters m p returning s\n"
    "    do add_two parameters p n returning q\n"
    "    set s += q\n"
    "  end-if\n"
    "end-procedure\n"
    "\n"
    "procedure divides\n"
    "parameters p FORM q FORM\n"
    "returning s FORM\n"
    "  set s = p / (q - q)\n"
    "end-procedure\n";

class decoded_calls : public ::testing::TestWithParam<form_level> {};

TEST_P(decoded_calls, FastAndGeneralCallsAgree) {
    engine_root root(GetParam().level);
    ASSERT_EQ(root.compile_text("calls", with_form(calls_template, GetParam().form)), 0) << GetParam().form;
    std::vector<std::pair<std::string, std::string>> cases = {
        {"0", "0"},           {"1", "-1"},           {"-1", "1"},          {"7", "3"},
        {"-7", "3"},          {"32767", "1"},        {"-32768", "-1"},     {"65535", "1"},
        {"999", "2"},         {"999999999", "1"},    {"0.5", "0.25"},      {"-0.05", "0.049"},
        {"12345.675", "0"},   {"4294967295", "1"},   {"-2147483648", "-1"}, {"99999", "99999"},
        {"-999999999.9999", "999999999.9999"},
    };
    std::mt19937 gen(20261227);
    for (int i = 0; i < 6; ++i) cases.emplace_back(random_decimal(gen), random_decimal(gen));
    for (auto& [a, b] : cases) {
        expect_recorded(root, "calls", {a, b}, GetParam().form);
    }
}

INSTANTIATE_TEST_SUITE_P(
    parameter_forms, decoded_calls,
    ::testing::Values(form_level{"pic s9(4)", 5}, form_level{"pic 9(4)", 5}, form_level{"pic s9(8)", 5},
                      form_level{"pic 9(9)", 5}, form_level{"pic s9(13)", 5}, form_level{"pic 9(13)", 5},
                      form_level{"pic s9(18)", 5}, form_level{"pic 9(18)", 5},
                      form_level{"pic s9(5).99 type zoned", 5}, form_level{"type decimal pic s9(7).99", 5},
                      form_level{"type packed pic s9(7).99", 5}, form_level{"type float", 5},
                      form_level{"pic s9(6).999", 5}, form_level{"pic s9(5).9 rounded", 5},
                      form_level{"pic s9(9)", 9}, form_level{"type float", 9}), form_level_name);

// Known results, worked out by hand.
TEST(decoded_calls, KnownResults) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("calls", with_form(calls_template, "pic s9(9)")), 0);
    run_result r = root.run("calls", {"1234", "-34"});
    // r1 1200, r2 1237, r3 1200, r4 1200 (two bytes hold it), r5 1200, r6 1227,
    // r7 1222 (z 24), r8 "abc", r9 "wxyz", r10 6 * 1234 + 21, r11 3 * -34, r12 4 * 1234 + 10;
    // r13 the dividend (a division by zero at an ordinary user's level).
    EXPECT_EQ(r.params, "1200\n1237\n1200\n1200\n1200\n1227\n1222\nabc\nwxyz\n7425\n-102\n4946\n1234\n")
        << r.output;
}

}  // namespace

namespace {

// Calls in the body of a FOR loop: a result stored into the counter or into the bound's field, a
// called procedure that sets the counter (a field of the program's data area) or changes its copy
// of the counter passed to it, and one whose local fields lie where the caller's counter does.
struct loop_call_case {
    const char* name;
    const char* source;
    const char* params;
};
const loop_call_case loop_call_cases[] = {
    {"result_into_counter",
     "procedure main\n"
     "returning n pic 9(4) s pic 9(6)\n"
     "local field i pic 9(4)\n"
     "  set n = 0\n"
     "  set s = 0\n"
     "  for i = 1 to 10\n"
     "    do bump parameters i returning i\n"
     "    set n += 1\n"
     "    set s += i\n"
     "  end-for\n"
     "end-procedure\n"
     "procedure bump\n"
     "parameters p pic 9(4)\n"
     "returning q pic 9(4)\n"
     "  set q = p + 2\n"
     "end-procedure\n",
     "4\n30\n"},
    {"result_into_bound",
     "procedure main\n"
     "returning n pic 9(4) s pic 9(6)\n"
     "local field i pic 9(4) lim pic 9(4)\n"
     "  set n = 0\n"
     "  set s = 0\n"
     "  set lim = 10\n"
     "  for i = 1 to lim\n"
     "    do shrink parameters lim returning lim\n"
     "    set n += 1\n"
     "    set s += i\n"
     "  end-for\n"
     "end-procedure\n"
     "procedure shrink\n"
     "parameters p pic 9(4)\n"
     "returning q pic 9(4)\n"
     "  set q = p - 1\n"
     "end-procedure\n",
     "5\n15\n"},
    {"callee_sets_counter",
     "field g pic 9(4)\n"
     "procedure main\n"
     "returning n pic 9(4) s pic 9(6)\n"
     "local field r pic 9(4)\n"
     "  set n = 0\n"
     "  set s = 0\n"
     "  for g = 1 to 20\n"
     "    do jump_on parameters 3 returning r\n"
     "    set n += 1\n"
     "    set s += g\n"
     "  end-for\n"
     "end-procedure\n"
     "procedure jump_on\n"
     "parameters k pic 9(4)\n"
     "returning q pic 9(4)\n"
     "  set g = g + k\n"
     "  set q = k\n"
     "end-procedure\n",
     "5\n60\n"},
    {"parameter_changed",
     "procedure main\n"
     "returning n pic 9(4) s pic 9(6)\n"
     "local field i pic 9(4) r pic 9(6)\n"
     "  set n = 0\n"
     "  set s = 0\n"
     "  for i = 1 to 5\n"
     "    do change parameters i returning r\n"
     "    set n += 1\n"
     "    set s += r\n"
     "  end-for\n"
     "end-procedure\n"
     "procedure change\n"
     "parameters p pic 9(4)\n"
     "returning q pic 9(6)\n"
     "  set p = p + 100\n"
     "  set q = p\n"
     "end-procedure\n",
     "5\n515\n"},
    {"callee_locals_over_counter",
     "procedure main\n"
     "parameters m pic 9(4)\n"
     "returning s pic 9(9)\n"
     "local field i pic 9(4) r pic 9(9)\n"
     "  set s = 0\n"
     "  for i = 1 to m\n"
     "    do twice parameters i returning r\n"
     "    set s += r\n"
     "    if i = 3 then\n"
     "      set s += 1000\n"
     "    end-if\n"
     "  end-for\n"
     "end-procedure\n"
     "procedure twice\n"
     "parameters w pic 9(9)\n"
     "returning q pic 9(9)\n"
     "local field x pic 9(4) y pic 9(4)\n"
     "  set x = 7777\n"
     "  set y = 8888\n"
     "  set q = w * 2 + x - y + 1111\n"
     "end-procedure\n",
     "1110\n"},
};

// A case's program compiled and run with args: it ends with status 0 and gives its results.
void expect_results(const loop_call_case& c, const std::vector<std::string>& args) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("loop", c.source), 0) << c.name;
    run_result r = root.run("loop", args);
    EXPECT_EQ(r.status, 0) << c.name << r.output;
    EXPECT_EQ(r.params, c.params) << c.name << r.output;
}

TEST(decoded_calls, CallsInLoopBodies) {
    for (const loop_call_case& c : loop_call_cases) expect_results(c, {"10"});
}

// A DO run in its caller's walk keeps its frame from one call to the next: each call must still
// see the called procedure's local fields with their initial values, whatever the last call left
// in them (a field read before it is set, a result or a text set only on some calls, an element,
// a parameter given a constant then changed), and hand back results of other pictures as a call
// through the general path does. A recursive caller makes the same DO from several levels; a
// callee may change the caller's fields (the data area, a field passed and returned).
const loop_call_case frame_cases[] = {
    {"initial_values_again",
     "procedure main\n"
     "returning a1 pic 9(6) a2 pic 9(6) a3 pic 9(6) a4 pic 9(6) a5 pic 9(6) a6 pic x(6)\n"
     "local field i pic 9(4) r pic 9(6) s pic 9(6) t pic x(6)\n"
     "  set a1 = 0\n"
     "  set a2 = 0\n"
     "  set a3 = 0\n"
     "  set a4 = 0\n"
     "  set a5 = 0\n"
     "  for i = 1 to 4\n"
     "    do counts parameters 5 - i returning r s t\n"
     "    set a1 += r\n"
     "    set a2 += s\n"
     "    set a6 = t\n"
     "    do two parameters i 0 returning r\n"
     "    set a3 += r\n"
     "    do elements parameters i returning r\n"
     "    set a4 += r\n"
     "    do constant parameters 7 returning r\n"
     "    set a5 += r\n"
     "  end-for\n"
     "end-procedure\n"
     "procedure counts\n"
     "parameters p pic 9(4)\n"
     "returning k pic 9(6) q pic 9(6) w pic x(6)\n"
     "local field m pic 9(4)\n"
     "  set k = k + p\n"
     "  set m = m + 1\n"
     "  if p > 2 then\n"
     "    set q = 100\n"
     "    set w = 'big'\n"
     "  end-if\n"
     "  set q = q + m\n"
     "end-procedure\n"
     "procedure two\n"
     "parameters a pic 9(4) b pic 9(4)\n"
     "returning r pic 9(6)\n"
     "  set b = b + a\n"
     "  set r = b\n"
     "end-procedure\n"
     "procedure elements\n"
     "parameters p pic 9(4)\n"
     "returning q pic 9(6)\n"
     "local field e pic 9(4) occurs 4\n"
     "  set e[p] = e[p] + p\n"
     "  set q = e[1] + e[2] + e[3] + e[4]\n"
     "end-procedure\n"
     "procedure constant\n"
     "parameters p pic 9(4)\n"
     "returning q pic 9(6)\n"
     "  set p = p + 1\n"
     "  set q = p\n"
     "end-procedure\n",
     // k is p each time; q 100 + 1 for p 4 and 3, then 0 + 1; the last call sets no text.
     "10\n204\n10\n10\n32\n\n"},
    {"set_before_read",
     "procedure main\n"
     "returning a1 pic 9(6) a2 pic 9(6)\n"
     "local field i pic 9(4) r pic 9(6) s pic 9(6)\n"
     "  set a1 = 0\n"
     "  set a2 = 0\n"
     "  for i = 1 to 3\n"
     "    do primed parameters i returning r s\n"
     "    set a1 += r\n"
     "    set a2 += s\n"
     "  end-for\n"
     "end-procedure\n"
     "procedure primed\n"
     "parameters p pic 9(4)\n"
     "returning k pic 9(6) q pic 9(6)\n"
     "local field m pic 9(4) n pic 9(4)\n"
     "  set m = p * 2\n"
     "  set n = n + m\n"
     "  set k = m + 1\n"
     "  set q = k + n\n"
     "  set k = k + q\n"
     "end-procedure\n",
     // m 2p, n 2p, k 2p + 1, q 4p + 1, then k 6p + 2: k sums to 42, q to 27.
     "42\n27\n"},
    {"result_pictures",
     "procedure main\n"
     "returning n1 pic 9(4) n2 pic s9(18) n3 pic 9(7).99 n4 pic 9(4) n5 pic 9(5).9 n6 pic s9(3) n7 pic 9(9)\n"
     "local field i pic 9(4) w pic 9(4) x pic s9(18) y pic 9(7).99 z pic 9(4) v pic 9(5).9 u pic s9(3)\n"
     "  set n1 = 0\n"
     "  set n2 = 0\n"
     "  set n3 = 0\n"
     "  set n4 = 0\n"
     "  set n5 = 0\n"
     "  set n6 = 0\n"
     "  for i = 1 to 3\n"
     "    do wide parameters i returning w x y\n"
     "    set n1 += w\n"
     "    set n2 += x\n"
     "    set n3 += y\n"
     "    do part parameters i returning z v u\n"
     "    set n4 += z\n"
     "    set n5 += v\n"
     "    set n6 += u\n"
     "  end-for\n"
     "  do wide parameters 7 returning n7 x y\n"
     "end-procedure\n"
     "procedure wide\n"
     "parameters p pic 9(4)\n"
     "returning c pic 9(15) d pic 9(15) e pic 9(15)\n"
     "  set c = 1234567 * p\n"
     "  set d = c\n"
     "  set e = c\n"
     "end-procedure\n"
     "procedure part\n"
     "parameters p pic 9(4)\n"
     "returning c pic 9(5).999 d pic 9(5).999 e pic 9(5).999\n"
     "  set c = 2.345 * p\n"
     "  set d = c\n"
     "  set e = c * 100\n"
     "end-procedure\n",
     // As the general path stores them: a narrower binary field keeps its two bytes, decimals
     // are rounded.
     "1834\n7407402\n7407402\n14\n14\n1408\n8641969\n"},
    {"recursive_caller",
     "procedure main\n"
     "returning s pic 9(6)\n"
     "  do descend parameters 3 returning s\n"
     "end-procedure\n"
     "procedure descend\n"
     "parameters n pic 9(4)\n"
     "returning s pic 9(6)\n"
     "local field m pic 9(4) r pic 9(6)\n"
     "  set s = 0\n"
     "  if n > 0 then\n"
     "    do tens parameters n returning r\n"
     "    set s += r\n"
     "    set m = n - 1\n"
     "    do descend parameters m returning r\n"
     "    set s += r\n"
     "    do tens parameters m returning r\n"
     "    set s += r\n"
     "  end-if\n"
     "end-procedure\n"
     "procedure tens\n"
     "parameters p pic 9(4)\n"
     "returning q pic 9(6)\n"
     "  if p > 1 then\n"
     "    set q = p * 10\n"
     "  end-if\n"
     "end-procedure\n",
     // descend(n) = tens(n) + descend(n - 1) + tens(n - 1): 0, 20, 30 + 20 + 20.
     "70\n"},
    {"caller_fields_changed",
     "field tally pic 9(6)\n"
     "procedure main\n"
     "returning x pic 9(6) t pic 9(6)\n"
     "local field i pic 9(4)\n"
     "  set x = 1\n"
     "  set tally = 0\n"
     "  for i = 1 to 5\n"
     "    do twofold parameters x i returning x\n"
     "  end-for\n"
     "  set t = tally\n"
     "end-procedure\n"
     "procedure twofold\n"
     "parameters v pic 9(6) k pic 9(4)\n"
     "returning w pic 9(6)\n"
     "  set w = v * 2\n"
     "  set tally = tally + k\n"
     "end-procedure\n",
     "32\n15\n"},
    // A procedure without statements hands back its result's initial value on every call, and the
    // DO after it runs its procedure's statements.
    {"no_statements",
     "procedure main\n"
     "returning a1 pic 9(6) a2 pic 9(6)\n"
     "local field i pic 9(4) r pic 9(6)\n"
     "  set a1 = 0\n"
     "  set a2 = 0\n"
     "  for i = 1 to 4\n"
     "    set r = 9\n"
     "    do nothing parameters i returning r\n"
     "    set a1 += r\n"
     "    do twofold parameters i returning r\n"
     "    set a2 += r\n"
     "  end-for\n"
     "end-procedure\n"
     "procedure nothing\n"
     "parameters v pic 9(6)\n"
     "returning w pic 9(6)\n"
     "end-procedure\n"
     "procedure twofold\n"
     "parameters v pic 9(6)\n"
     "returning w pic 9(6)\n"
     "  set w = v * 2\n"
     "end-procedure\n",
     "0\n20\n"},
};

TEST(decoded_calls, EachCallStartsFromTheInitialValues) {
    for (const loop_call_case& c : frame_cases) expect_results(c, {});
}

// A run-time error in the fourth call of a DO: the report's trace back names the called
// procedure above its caller, as for the first call.
TEST(decoded_calls, AnErrorInALaterCallReportsItsFrames) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("failing",
                                "procedure main\n"
                                "returning s pic 9(6)\n"
                                "local field i pic 9(4) r pic 9(6)\n"
                                "  set s = 0\n"
                                "  for i = 2 to 6\n"
                                "    do take parameters i returning r\n"
                                "    set s += r\n"
                                "  end-for\n"
                                "end-procedure\n"
                                "procedure take\n"
                                "parameters p pic 9(4)\n"
                                "returning q pic 9(6)\n"
                                "local field e pic 9(4) occurs 4\n"
                                "  set e[1] = 5\n"
                                "  set q = e[p - 1] + p\n"
                                "end-procedure\n"),
              0);
    run_result r = root.run("failing", {});
    EXPECT_EQ(r.status, 255) << r.output;
    EXPECT_NE(r.output.find("SUBSCRIPTING ERROR"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("SUBSCRIPTED VALUE: 5\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("TRACE BACK OF failing.op6:\n  take\n  main\n"), std::string::npos) << r.output;
}

}  // namespace
