// Statements of one field and a whole constant, a loop body holding a SWITCH, and a built-in
// compared with a constant as an IF's whole condition: each beside the same statement written so
// that it goes another way (a deeper tree, a condition of two comparisons), and against the
// results worked out here, for every binary form, with values at the forms' limits and past 2^53.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/engine/value_forms.h"
#include "tests/support/lines_of.h"

namespace {

constexpr long long EXACT = 1LL << 53;
// The constants of the products and, beside each, the divisor of a remainder.
const long long constants[] = {1, 3, -7, 10, 65537, -1000003, 0, 4503599627370495};
const long long divisors[] = {1, 3, -7, 10, 65537, -1000003, 281474976710656, -4503599627370495};

// x (of the form under test) set from a, then x * k, x % d and x / d for each constant and
// divisor, each beside its twin (x + 0) * k, (x + 0) % d and (x + 0) / d (a quotient with a
// fraction rounded on store as the doubles give it); the same into a two-digit unsigned field; x
// itself last.
std::string pairs_source() {
    std::string s = "procedure main\nparameters a pic s9(18)\nreturning";
    for (size_t i = 1; i <= std::size(constants) * 6 + 6; ++i)
        s += (i % 6 == 1 && i > 1 ? "\n   " : "") + (" r" + std::to_string(i)) + " pic s9(18)";
    s += " x_read pic s9(18)\nlocal field x FORM small pic 9(2)\n  set x = a\n";
    int n = 0;
    for (size_t i = 0; i < std::size(constants); ++i)
        for (const char* e : {"x * ", "(x + 0) * ", "x % ", "(x + 0) % ", "x / ", "(x + 0) / "}) {
            bool product = std::string(e).find('*') != std::string::npos;
            s += "  set r" + std::to_string(++n) + " = " + e + std::to_string(product ? constants[i] : divisors[i]) + "\n";
        }
    for (const char* e : {"x * 3", "(x + 0) * 3", "x % 7", "(x + 0) % 7", "x / 2", "(x + 0) / 2"})
        s += "  set small = " + std::string(e) + "\n  set r" + std::to_string(++n) + " = small\n";
    return s + "  set x_read = x\nend-procedure\n";
}

class decoded_pairs : public ::testing::TestWithParam<const char*> {};

TEST_P(decoded_pairs, ProductsRemaindersAndQuotientsByConstants) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("pairs", with_form(pairs_source(), GetParam())), 0) << GetParam();
    for (const char* a : {"0", "1", "-1", "99", "-9999", "32767", "-32768", "65535", "999999999", "-2147483648",
                          "4294967295", "9999999999999", "-140737488355328", "9007199254740991",
                          "-9007199254740993", "999999999999999999"}) {
        run_result r = root.run("pairs", {a});
        ASSERT_EQ(r.status, 0) << GetParam() << " " << a << r.output;
        std::vector<std::string> v = lines_of(r.params);
        ASSERT_EQ(v.size(), std::size(constants) * 6 + 7) << r.params;
        for (size_t i = 0; i + 1 < v.size(); i += 2) EXPECT_EQ(v[i], v[i + 1]) << GetParam() << " " << a << " " << i;
        // x as the form holds it; below 2^53 each value worked out here
        long long x = std::atoll(v.back().c_str());
        if (x <= -EXACT || x >= EXACT) continue;
        for (size_t i = 0; i < std::size(constants); ++i) {
            long long k = constants[i], d = divisors[i];
            __int128 p = (__int128)x * k;
            if (p > -EXACT && p < EXACT) {
                EXPECT_EQ(v[6 * i], std::to_string((long long)p)) << GetParam() << " " << a << " * " << k;
            }
            EXPECT_EQ(v[6 * i + 2], std::to_string(x % d)) << GetParam() << " " << a << " % " << d;
            if (x % d == 0) {
                EXPECT_EQ(v[6 * i + 4], std::to_string(x / d)) << GetParam() << " " << a << " / " << d;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    binary_forms, decoded_pairs,
    ::testing::Values("pic s9(4)", "pic 9(4)", "pic s9(9)", "pic 9(9)", "pic s9(13)", "pic 9(13)", "pic s9(18)",
                      "pic 9(18)"),
    [](const ::testing::TestParamInfo<const char*>& i) { return "form_" + std::to_string(i.index); });

// FOR loops whose bodies are a SWITCH on a remainder of the counter: the CASEs read the counter
// and the selector; one CASE moves the counter on, another loop's CASE lowers the bound.
const char* const switches =
    "procedure main\n"
    "parameters n pic 9(6)\n"
    "returning acc pic 9(15) odd pic 9(9) acc2 pic 9(15) steps pic 9(9)\n"
    "local field i pic 9(9) d pic 9(2) m pic 9(9)\n"
    "  for i = 1 to n\n"
    "    set d = i % 9\n"
    "    switch d\n"
    "      case 0\n"
    "        set acc += i\n"
    "      case 1 2\n"
    "        set acc += i % 13\n"
    "      case 3\n"
    "        set odd += 1\n"
    "      case 4 5 6\n"
    "        set acc += d * i\n"
    "      else\n"
    "        set odd += i\n"
    "    end-switch\n"
    "  end-for\n"
    "  for i = 1 to n\n"
    "    set d = i % 5\n"
    "    switch d\n"
    "      case 2\n"
    "        set i += 1\n"
    "      case 4\n"
    "        set acc2 += i * 2\n"
    "    end-switch\n"
    "    set acc2 += i\n"
    "  end-for\n"
    "  set m = n\n"
    "  for i = 1 to m\n"
    "    set d = i % 7\n"
    "    switch d\n"
    "      case 3\n"
    "        set m -= 1\n"
    "    end-switch\n"
    "    set steps += 1\n"
    "  end-for\n"
    "end-procedure\n";

TEST(decoded_pairs, SwitchesInLoopBodies) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("switches", switches), 0);
    for (long long n : {0, 1, 2, 9, 10, 250, 4001}) {
        long long acc = 0, odd = 0, acc2 = 0, steps = 0;
        for (long long i = 1; i <= n; ++i) {
            long long d = i % 9;
            if (d == 0) acc += i;
            else if (d <= 2) acc += i % 13;
            else if (d == 3) odd += 1;
            else if (d <= 6) acc += d * i;
            else odd += i;
        }
        for (long long i = 1; i <= n; ++i) {
            if (i % 5 == 2) ++i;
            else if (i % 5 == 4) acc2 += i * 2;
            acc2 += i;
        }
        for (long long i = 1, m = n; i <= m; ++i) {
            if (i % 7 == 3) --m;
            ++steps;
        }
        std::string want;
        for (long long v : {acc, odd, acc2, steps}) want += std::to_string(v) + "\n";
        EXPECT_TRUE(run_gives(root, "switches", {std::to_string(n)}, want)) << n;
    }
}

// file_status() after a hit (0) and after a miss (111) against whole constants in every relation,
// and against constants with a fraction, within the comparisons' tolerance of a whole status and
// not: each IF alone beside the same comparison joined with one that always holds.
TEST(decoded_pairs, BuiltinAgainstConstants) {
    const char* const tests[] = {"= 0",   "<> 0",         "< 111",        "> 110",      ">= 111",    "<= 0", "= 111",
                                 "< 0.5", "> 110.99999999", "= 111.00000001", "< -1", "> 110.5"};
    std::string src =
        "object stock type memory record item_no pic 9(6) item_qty pic 9(6) end-record key is item_no unique\n"
        "procedure main\nparameters n pic 9(4)\nreturning";
    for (size_t t = 0; t < std::size(tests) * 2; ++t) src += (t && t % 8 == 0 ? "\n   " : "") + (" c" + std::to_string(t)) + " pic 9(6)";
    src += "\nlocal field i pic 9(6)\n  open stock create\n  for i = 1 to 10\n    set item_no = i * 2\n    insert stock\n"
           "  end-for\n  for i = 1 to n\n    set item_no = i\n    get stock on error 111\n    end-on\n";
    for (size_t t = 0; t < std::size(tests); ++t) {
        std::string c = tests[t];
        src += "    if file_status() " + c + " then\n      set c" + std::to_string(2 * t) + " += 1\n    end-if\n";
        src += "    if file_status() " + c + " and i > 0 then\n      set c" + std::to_string(2 * t + 1) + " += 1\n    end-if\n";
    }
    engine_root root(5);
    ASSERT_EQ(root.compile_text("statuses", src + "  end-for\nend-procedure\n"), 0);
    // n = 30: 10 hits (the even numbers to 20), 20 misses
    const int want[] = {10, 20, 10, 20, 20, 10, 20, 10, 0, 20, 0, 20};
    run_result r = root.run("statuses", {"30"});
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> v = lines_of(r.params);
    ASSERT_EQ(v.size(), std::size(tests) * 2) << r.params;
    for (size_t t = 0; t < std::size(tests); ++t) {
        EXPECT_EQ(v[2 * t], std::to_string(want[t])) << tests[t];
        EXPECT_EQ(v[2 * t + 1], std::to_string(want[t])) << tests[t];
    }
}

}  // namespace
