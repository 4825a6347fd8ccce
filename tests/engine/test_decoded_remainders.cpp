// Remainders by whole constants (carried out by a multiply with the divisor's reciprocal) give
// their recorded results (tests/engine/expected): every divisor from 1
// to 40, others up to some hundreds, large and negative ones, in conditions on a FOR's counter,
// in sums and inside deeper trees, for every storage form, over dividends around zero and the
// forms' limits and beyond 2^53. The loops' bodies read the counter the step keeps; a body that
// changes its counter does not.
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

std::vector<long long> divisors() {
    std::vector<long long> out;
    for (long long d = 1; d <= 40; ++d) out.push_back(d);
    for (long long d = 41; d <= 300; d += 13) out.push_back(d);
    out.insert(out.end(), {641, 1000, 65535, 65536, 2147483647, 4294967296, 4294967311, 1000000007,
                           281474976710656, 4503599627370495, -3, -7, -641, -65536});
    return out;
}

// The counter x runs from c to c + b; each divisor is used in a condition against a constant
// (two shapes), a sum of remainders, a remainder inside a deeper tree and a condition against a
// field. The second loop changes its own counter in its body, the third its bound. Last the
// parameter a (eight bytes, beyond 2^53 too) by every divisor.
std::string remainders_source() {
    std::string s =
        "procedure main\n"
        "parameters a pic s9(18) b pic s9(18) c pic s9(18)\n"
        "returning r1 pic s9(18) r2 pic s9(18) r3 pic s9(18) r4 pic s9(18) r5 pic s9(18) r6 pic s9(18)\n"
        "          r7 pic s9(18) r8 pic s9(18) r9 pic s9(18)\n"
        "local field x FORM\n"
        "local field y FORM\n"
        "local field e FORM\n"
        "local field n FORM\n"
        "  set r1 = 0\n"
        "  set r2 = 0\n"
        "  set r3 = 0\n"
        "  set r4 = 0\n"
        "  set r5 = 0\n"
        "  set r6 = 0\n"
        "  set r7 = 0\n"
        "  set r8 = 0\n"
        "  set r9 = 0\n"
        "  set y = 2\n"
        "  set e = c + b\n"
        "  for x = c to e\n";
    for (long long d : divisors()) {
        std::string k = std::to_string(d), half = std::to_string(d / 2);
        s += "    if x % " + k + " = 0 then\n      set r1 += x\n    end-if\n";
        s += "    if x % " + k + " > " + half + " then\n      set r2 += 1\n    end-if\n";
        s += "    set r3 += x % " + k + "\n";
        s += "    set r4 += x % " + k + " * 3 + 1\n";
        s += "    if x % " + k + " = y then\n      set r5 += 1\n    end-if\n";
    }
    s += "    if x < e then\n      set r6 += x\n    end-if\n";
    s +=
        "  end-for\n"
        "  for x = c to e\n"
        "    if x % 4 = 1 then\n"
        "      set x += 1\n"
        "    end-if\n"
        "    set r7 += x % 7\n"
        "  end-for\n"
        "  set n = e\n"
        "  for x = c to n\n"
        "    if x % 5 = 0 then\n"
        "      set n -= 1\n"
        "    end-if\n"
        "    set r9 += x\n"
        "  end-for\n";
    for (long long d : divisors()) s += "  set r8 += a % " + std::to_string(d) + "\n";
    return s + "end-procedure\n";
}

class decoded_remainders : public ::testing::TestWithParam<const char*> {};

TEST_P(decoded_remainders, RemaindersAgree) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("rems", with_form(remainders_source(), GetParam())), 0) << GetParam();
    // The loops end before a counter reaches its form's limit: every end is c + 30 whose last four
    // digits stay between 1030 and 1530 (or below 40), below 2^53 (where a step of one on
    // doubles stands still). Values beyond are divided outside the loops (a).
    std::vector<std::vector<std::string>> cases = {
        {"0", "30"},
        {"-15", "30"},
        {"-1040", "30"},
        {"1000", "30"},
        {"32001", "30"},
        {"65001", "30"},
        {"2147481001", "30"},
        {"4294961200", "30"},
        {"281474976711300", "30"},
        {"-140737488351400", "30"},
        {"4503599627371001", "30"},
        {"9007199254731001", "30"},
        {"-9007199254731001", "30"},
    };
    for (auto& c : cases) c.push_back(c[0]);
    for (const char* a : {"9007199254740991", "-9007199254740991", "9007199254740993", "-9007199254740995",
                          "999999999999999999", "-999999999999999999"})
        cases.push_back({a, "30", "-15"});
    std::mt19937 gen(27122026);
    for (int i = 0; i < 4; ++i) {
        int digits = std::uniform_int_distribution<int>(5, 15)(gen);
        long long top = 1;
        for (int k = 0; k < digits; ++k) top *= 10;
        long long v = std::uniform_int_distribution<long long>(-top, top)(gen) / 10000 * 10000;
        v += v < 0 ? -1000 - std::uniform_int_distribution<int>(0, 500)(gen) : 1000 + std::uniform_int_distribution<int>(0, 500)(gen);
        cases.push_back({std::to_string(v), "30", std::to_string(v)});
    }
    for (const auto& args : cases) {
        run_result fast = expect_recorded(root, "rems", args, GetParam());
        EXPECT_EQ(fast.status, 0) << GetParam() << " " << args[0] << " " << args[2] << fast.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    storage_forms, decoded_remainders,
    ::testing::Values("pic s9(4)", "pic 9(4)", "pic s9(9)", "pic 9(9)", "pic s9(13)", "pic 9(13)", "pic s9(18)",
                      "pic 9(18)", "pic s9(5) type zoned", "type decimal pic s9(7).99", "type packed pic s9(7).99",
                      "type float", "pic s9(6).999"),
    [](const ::testing::TestParamInfo<const char*>& i) { return "form_" + std::to_string(i.index); });

// Known results for one form, worked out here with C's remainder (the dividend's sign).
TEST(decoded_remainders, KnownResults) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("rems", with_form(remainders_source(), "pic s9(18)")), 0);
    const long long a = -15, b = 30;
    run_result r = root.run("rems", {std::to_string(a), std::to_string(b), std::to_string(a)});
    ASSERT_EQ(r.status, 0) << r.output;
    long long r1 = 0, r2 = 0, r3 = 0, r4 = 0, r5 = 0, r6 = 0, r7 = 0, r8 = 0, r9 = 0;
    for (long long x = a; x <= a + b; ++x) {
        for (long long d : divisors()) {
            if (x % d == 0) r1 += x;
            if (x % d > d / 2) r2 += 1;
            r3 += x % d;
            r4 += x % d * 3 + 1;
            if (x % d == 2) r5 += 1;
        }
        if (x < a + b) r6 += x;
    }
    for (long long x = a; x <= a + b; ++x) {
        if (x % 4 == 1) ++x;
        r7 += x % 7;
    }
    for (long long d : divisors()) r8 += a % d;
    for (long long x = a, n = a + b; x <= n; ++x) {
        if (x % 5 == 0) --n;
        r9 += x;
    }
    std::string want;
    for (long long v : {r1, r2, r3, r4, r5, r6, r7, r8, r9}) want += std::to_string(v) + "\n";
    EXPECT_EQ(r.params, want);
}

// A remainder stored as it is (no later step to check its value) and inside deeper trees, of a
// signed field and of an unsigned one (whose trees of sums, products and remainders are never
// negative), by positive and negative divisors, against C's remainder worked out here.
TEST(decoded_remainders, StoredRemaindersOfSignedAndUnsignedTrees) {
    const long long ks[] = {3, 7, 10, 1000, 65537, -7, -1000};
    std::string src =
        "procedure main\n"
        "parameters a pic s9(12) u pic 9(12)\n"
        "returning";
    for (int i = 1; i <= 42; ++i) src += (i % 6 == 1 && i > 1 ? "\n   " : "") + (" r" + std::to_string(i)) + " pic s9(12)";
    src += "\nlocal field x pic s9(12) y pic 9(12)\n  set x = a\n  set y = u\n";
    int n = 0;
    for (long long k : ks)
        for (const char* e : {"x % ", "(x * 3 - 5) % ", "y % ", "(y * 75 + 74) % ", "(y % 1000 + y) % ", "(y - 9) % "})
            src += "  set r" + std::to_string(++n) + " = " + e + std::to_string(k) + "\n";
    engine_root root(5);
    ASSERT_EQ(root.compile_text("srems", src + "end-procedure\n"), 0);
    for (auto [a, u] : {std::pair{-16LL, 16LL}, {-999999999999LL, 999999999999LL}, {0LL, 5LL}, {123456789LL, 2LL}}) {
        run_result r = root.run("srems", {std::to_string(a), std::to_string(u)});
        ASSERT_EQ(r.status, 0) << r.output;
        std::string want;
        for (long long k : ks)
            for (long long v : {a % k, (a * 3 - 5) % k, u % k, (u * 75 + 74) % k, (u % 1000 + u) % k, (u - 9) % k})
                want += std::to_string(v) + "\n";
        EXPECT_EQ(r.params, want) << a << " " << u;
    }
}

}  // namespace
