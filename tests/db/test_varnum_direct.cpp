// The direct VARNUM conversions against the decimal texts they stand in for: the same bytes
// and the same doubles over zero, signs, 15 to 19 significant digits, extremes and rounding.
#include "platform/db/engine.h"
#include "platform/db/varnum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The first byte holds how many bytes follow it, so v[0] + 1 bytes are copied and whatever the
// buffer holds after them is not compared. As ints they print as numbers when a comparison fails.
std::vector<int> bytes_of(const unsigned char* v) { return std::vector<int>(v, v + v[0] + 1); }

// The reference the direct conversions are held to. A refused text gives an empty vector, which
// equals no result of bytes_of, since that always holds at least the length byte.
std::vector<int> by_text(const std::string& text) {
    unsigned char v[24] = {};
    if (!varnum_from_decimal(text, v)) return {};
    return bytes_of(v);
}

TEST(varnum_direct, integers_give_the_bytes_of_their_texts) {
    // 9007199254740993 is 2^53 + 1, which no double holds, so a detour through double would show.
    // The smallest int64_t has no positive counterpart in its type, so its sign cannot be dropped
    // by plain negation.
    std::vector<int64_t> cases = {0, 1, -1, 9, 10, 99, 100, 101, -100, 1200, 120000, 12345678,
                                  99999999, 100000000, 123456789012345LL, 999999999999999LL,
                                  1000000000000000LL, -1234567890123456LL, 9007199254740993LL,
                                  std::numeric_limits<int64_t>::max(),
                                  std::numeric_limits<int64_t>::min(),
                                  std::numeric_limits<int64_t>::min() + 1};
    std::mt19937_64 gen(7);
    // Shifting right by 0 to 62 bits spreads the cases over short and long numbers of both signs;
    // unshifted ones would nearly all have 18 or 19 digits.
    for (int i = 0; i < 2000; ++i) cases.push_back(static_cast<int64_t>(gen()) >> (gen() % 63));
    for (int64_t x : cases) {
        unsigned char v[24] = {};
        varnum_from_int(x, v);
        EXPECT_EQ(bytes_of(v), by_text(std::to_string(x))) << x;
    }
}

// Each case stands for u x 10^-scale, negated if neg is set, and the test writes that number out
// as text by itself to get the expected bytes.
TEST(varnum_direct, scaled_integers_give_the_bytes_of_their_texts) {
    struct {
        uint64_t u;
        int scale;
        bool neg;
    } cases[] = {
        {0, 0, false},    {0, 3, true},       {5, 2, false},  {5, 2, true},
        {15, 1, false},   {1205, 2, false},   {1200, 2, true}, {1, 40, false},
        {123456789012345678ULL, 9, true},     {999999999999999999ULL, 0, false},
        {18446744073709551615ULL, 1, false},  {18446744073709551610ULL, 1, true},
        {100000000000000000ULL, 17, false},   {7, 39, true},
    };
    for (auto& k : cases) {
        std::string digits = std::to_string(k.u);
        // Pads with zeros until one digit is left before the point: u = 5 at scale 2 goes from "5"
        // to "005", which the next lines cut into "0" and ".05".
        if (static_cast<int>(digits.size()) <= k.scale) digits.insert(0, k.scale - digits.size() + 1, '0');
        std::string text = k.neg ? "-" : "";
        text += digits.substr(0, digits.size() - k.scale);
        if (k.scale > 0) text += "." + digits.substr(digits.size() - k.scale);
        unsigned char v[24] = {};
        // false leaves the number to its text
        if (varnum_from_scaled(k.u, k.scale, k.neg, v)) {
            EXPECT_EQ(bytes_of(v), by_text(text)) << text;
        } else {
            // A refusal passes only for a u ending in 5, such as 18446744073709551615. The
            // neighbouring case 18446744073709551610, which has 19 digits once its last zero is
            // dropped, has to be converted.
            EXPECT_EQ(k.u % 10, 5u) << text;
        }
    }
    unsigned char v[24];
    // One past the largest scale in the table above, where 1 at scale 40 has to be taken.
    EXPECT_FALSE(varnum_from_scaled(1, 41, false, v));
}

TEST(varnum_direct, reals_give_the_bytes_of_their_texts) {
    std::vector<double> cases = {0.0,  -0.0, 0.25,  -0.25, 0.1,    1.0 / 3, -2.0 / 3, 12.35,
                                 1e-5, 1e-7, 123456789012345.6, 1234567890123456.7,
                                 999999999999999.5,  0.000123456789012345678, 1e15,
                                 1e16, -1e17, 5e-300, 1e300, 2.5e-16, 0.5,
                                 std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> mant(-1, 1);
    for (int i = 0; i < 3000; ++i) cases.push_back(mant(gen) * std::pow(10.0, gen() % 40 - 20));
    // short decimals, the values money and quantities hold, up to 16 digits
    for (int i = 0; i < 20000; ++i) {
        // The remainder is taken before the shift, so the number has at most 16 digits, and the
        // shift by 0 to 53 bits makes many of them shorter.
        std::string t = std::to_string(gen() % 10000000000000000ULL >> (gen() % 54));
        int point = static_cast<int>(gen() % (t.size() + 6));
        // point is the number of decimals. "42" becomes "4.2" with 1, and with 3, more than it has
        // digits, the other branch fills up with a zero to "0.042".
        if (point < static_cast<int>(t.size())) t.insert(t.size() - point, ".");
        else t = "0." + std::string(point - t.size(), '0') + t;
        cases.push_back((gen() % 2 ? -1 : 1) * std::strtod(t.c_str(), nullptr));
    }
    // Values at the edge of 15 digits: 0.1 + 0.2 is 0.30000000000000004 and rounds to 0.3, while
    // 999999999999999.9 carries over into one more digit and becomes 1e15.
    for (double x : {0.0001, 0.00009999999999999999, 999999999999999.0, 999999999999999.9,
                     1e15 - 0.5, 0.1 + 0.2, 1.0 - 1e-16, 123.456, 1e-4 * (1 + 1e-15)})
        cases.push_back(x);
    for (double d : cases) {
        unsigned char v[24] = {};
        std::vector<int> want = by_text(db_real_text(d));
        // A refusal is accepted for any value in the list, so the loop alone would also pass if
        // nothing were converted; the check on 0.25 after it rules that out.
        if (varnum_from_real15(d, v)) {
            EXPECT_EQ(bytes_of(v), want) << db_real_text(d);
        }
    }
    unsigned char v[24];
    EXPECT_TRUE(varnum_from_real15(0.25, v));  // the common case is taken directly
}

// At a given scale, the decimal of a double is the one the search finds, or left to it: over
// every scale, the short decimals quantities hold, their neighbours one step away, and edges.
TEST(varnum_direct, a_real_at_a_given_scale_is_the_searched_decimal) {
    std::vector<double> cases = {0.0, -0.0, 0.25, -0.25, 0.1, 0.29, 1.0 / 3, 12.35, 1e-4, 1e-5,
                                 0.00009999999999999999, 999999999999999.0, 99999999999999.9,
                                 1e15, 1e15 - 1, 0.1 + 0.2, 123.456, 5e-300, 1e300,
                                 std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 gen(23);
    for (int i = 0; i < 20000; ++i) {
        // Below 10^15, so u has at most 15 digits and fits a double exactly before it is divided.
        uint64_t u = gen() % 1000000000000000ULL >> (gen() % 50);
        double d = static_cast<double>(u) / std::pow(10.0, static_cast<double>(gen() % 16));
        if (gen() % 2) d = -d;
        cases.push_back(d);
        // The doubles right above and below are no longer the closest ones to the short decimal,
        // yet can still print as the same 15 digits.
        cases.push_back(std::nextafter(d, 1e300));
        cases.push_back(std::nextafter(d, -1e300));
    }
    int taken = 0;
    for (double d : cases)
        for (int scale = 0; scale <= 15; ++scale) {
            uint64_t m = 0, searched = 0;
            int k = 0;
            if (!real15_at_scale(d, scale, m)) continue;
            ++taken;
            // the VARNUM of the text "%.15g" prints
            unsigned char want[24] = {}, got[24] = {};
            ASSERT_TRUE(varnum_from_real15(d, want)) << d;
            // The sign is passed on only with a nonzero m, so a negative zero is never asked for.
            ASSERT_TRUE(varnum_from_scaled(m, scale, d < 0 && m != 0, got)) << d;
            // Compares all 24 bytes, not just the counted ones. Both arrays start as zeros, so a
            // stray byte written past the number's end by one conversion fails here too.
            EXPECT_EQ(0, std::memcmp(got, want, sizeof got)) << d << " at " << scale;
            if (!real15_scaled(d, searched, k)) continue;  // the search gives way to the text
            // the same decimal (the search may stop at more decimals: 0.29 as 290 x 10^-3)
            int e = -scale, searched_e = -k;
            // Brings both to one form before comparing, as m x 10^e: 2900 with -4 and 290 with -3
            // both end as 29 with -2.
            strip_trailing_zeros(m, e);
            strip_trailing_zeros(searched, searched_e);
            EXPECT_EQ(m, searched) << d << " at " << scale;
            EXPECT_EQ(e, searched_e) << d << " at " << scale;
        }
    // Counts pairs of a double and a scale, so that a real15_at_scale that refuses nearly
    // everything cannot pass by skipping the checks.
    EXPECT_GT(taken, 20000);
}

TEST(varnum_direct, doubles_are_what_strtod_gives_for_the_text) {
    std::vector<std::string> texts = {"0", "1", "-1", "0.25", "-12.35", "0.1", "0.3",
                                      "123456789012345", "1234567890123456", "12345678901234567",
                                      "9007199254740993", "0.000000000000000000001",
                                      "0.00000000000000000000001234", "123456789.987654321",
                                      "99999999999999999999", "1000000000000000000000000"};
    std::mt19937_64 gen(3);
    for (int i = 0; i < 3000; ++i) {
        std::string t = std::to_string(gen() >> (gen() % 64));
        int point = static_cast<int>(gen() % (t.size() + 3));
        if (point < static_cast<int>(t.size())) t.insert(t.size() - point, ".");
        if (t.front() == '.') t.insert(0, "0");
        if (gen() % 2) t.insert(0, "-");
        texts.push_back(t);
    }
    int direct = 0;
    for (auto& t : texts) {
        unsigned char v[24] = {};
        ASSERT_TRUE(varnum_from_decimal(t, v)) << t;
        // The expected double is read from the VARNUM's own decimal text and not from t, so only
        // the step from VARNUM to double is judged, not what the first conversion did to t.
        double want = std::strtod(varnum_to_decimal(v).c_str(), nullptr), got = 0;
        if (varnum_to_double(v, got)) {
            ++direct;
            // Checked apart from the value because 0.0 == -0.0 holds, so the comparison below
            // would miss a wrong sign on zero.
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << t;
            EXPECT_EQ(got, want) << t;
        }
        uint64_t m;
        int e;
        bool neg;
        // The parts mean m x 10^e with no trailing zeros in m. Zero is left out because 0 % 10 is
        // 0 and would fail that check.
        if (varnum_split(v, m, e, neg) && m != 0) {
            EXPECT_NE(m % 10, 0u) << t;
            std::string digits = std::to_string(m);
            if (e >= 0) {
                digits.append(static_cast<size_t>(e), '0');
            } else {
                // Rebuilds the plain text: m = 5 with e = -2 is padded to "005" and gets its point
                // two places from the end, "0.05". With e = 2, 12 becomes "1200" above.
                if (static_cast<int>(digits.size()) <= -e) digits.insert(0, -e - digits.size() + 1, '0');
                digits.insert(digits.size() + e, ".");
            }
            EXPECT_EQ((neg ? "-" : "") + digits, varnum_to_decimal(v)) << t;
        }
    }
    EXPECT_GT(direct, 1000);
    // digits past 99 and lone exponent bytes are left to the text
    const unsigned char highest[] = {4, 194, 101, 101, 101}, lowest[] = {5, 61, 1, 1, 1, 102};
    double d;
    EXPECT_FALSE(varnum_to_double(highest, d));
    EXPECT_FALSE(varnum_to_double(lowest, d));
}

TEST(varnum_direct, short_decimal_texts_give_the_bytes_of_the_full_reading) {
    std::vector<std::string> texts = {"0", "-0", "+0", "0.0", "-0.000", "00012", "12.", ".5", "-.5",
                                      "  7", "7  ", " -12.340 ", "100", "1200.00", "0.01",
                                      "99999999999999999.99", "1234567890123456789",
                                      "12345678901234567890", "0.0000000000000000000000000000000000001",
                                      "1" + std::string(45, '0'), "0." + std::string(41, '0') + "1",
                                      "1.2.3", "1e5", "", "-", ".", " ", "12a", "- 1", "1 2", "+-1",
                                      "18446744073709551615", "18446744073709551616"};
    std::mt19937_64 gen(3);
    for (int i = 0; i < 3000; ++i) {
        std::string t = gen() % 3 == 0 ? "-" : "";
        // Up to 11 digits on each side of the point. When both counts are 0 the text is empty or
        // just a sign, a point or the two together, so malformed texts turn up here as well.
        int whole = static_cast<int>(gen() % 12), frac = static_cast<int>(gen() % 12);
        for (int k = 0; k < whole; ++k) t += static_cast<char>('0' + gen() % 10);
        if (frac || gen() % 2) t += ".";
        // One digit in four is forced to 0, which makes zeros at the end of the fraction common;
        // they must not change the bytes.
        for (int k = 0; k < frac; ++k) t += static_cast<char>('0' + (gen() % 4 ? gen() % 10 : 0));
        texts.push_back(t);
    }
    int direct = 0;
    for (const std::string& t : texts) {
        unsigned char v[24] = {};
        if (!varnum_from_short_decimal(t, v)) continue;
        ++direct;
        EXPECT_EQ(bytes_of(v), by_text(t)) << "'" << t << "'";
        EXPECT_FALSE(by_text(t).empty()) << "'" << t << "'";
    }
    // Out of just over 3000 texts, so the short reading has to take most of them itself.
    EXPECT_GT(direct, 2000);
    unsigned char v[24];
    // These must be refused, not merely may be. The last is a well-formed number, but its 20
    // digits are too many for the short reading.
    for (const char* t : {"1.2.3", "1e5", "", "-", "12a", "- 1", "1 2", "+-1", "12345678901234567890"})
        EXPECT_FALSE(varnum_from_short_decimal(t, v)) << t;
}

// Digit counts at every power of ten and its neighbours, and the VARNUM lengths of parts
// against the bytes varnum_from_scaled writes.
TEST(varnum_direct, digit_counts_and_lengths_of_parts) {
    EXPECT_EQ(decimal_digits(0), 1);
    uint64_t p = 1;
    // At step n, p is 10^(n-1), the smallest number with n digits, so p - 1 has one digit fewer.
    // At n = 1 that would be 0, which counts as one digit, hence the p > 1 guard.
    for (int n = 1; n <= 20; ++n) {
        EXPECT_EQ(decimal_digits(p), n) << p;
        if (p > 1) {
            EXPECT_EQ(decimal_digits(p - 1), n - 1) << p - 1;
        }
        if (n < 20) {
            EXPECT_EQ(decimal_digits(p + 1), n) << p + 1;
        }
        // Stops at 10^19, the largest power of ten that fits 64 bits; one more step would wrap
        // around.
        if (n < 20) p *= 10;
    }
    EXPECT_EQ(decimal_digits(UINT64_MAX), 20);
    // Digits are stored in pairs counted from the decimal point, so the length depends on whether
    // k is odd or even: 12 fits one pair, but 1.2 needs two, 1 and 20. Both signs are tried
    // because a negative number can need a closing byte.
    for (uint64_t m : {1ULL, 7ULL, 12ULL, 123ULL, 1234567ULL, 999999999999999999ULL})
        for (int k = -30; k <= 0; ++k)
            for (bool neg : {false, true}) {
                if (m % 10 == 0) continue;
                unsigned char v[24];
                ASSERT_TRUE(varnum_from_scaled(m, -k, neg, v));
                EXPECT_EQ(varnum_parts_bytes(m, k, neg), v[0] + 1) << m << "e" << k;
            }
    for (uint64_t m : {1ULL, 3ULL, 25ULL, 333ULL})
        for (int k = 1; k <= 12; ++k) {
            unsigned char v[24];
            // varnum_from_scaled is given decimals, not positive exponents, so the zeros are
            // multiplied in: 25 with k = 3 is written as 25000 at scale 0. The largest product,
            // 333 x 10^12, is well within 64 bits.
            ASSERT_TRUE(varnum_from_scaled(m * pow10_u64(k), 0, false, v));
            EXPECT_EQ(varnum_parts_bytes(m, k, false), v[0] + 1) << m << "e" << k;
        }
    // Zero has no digit bytes: the length byte and one more make up the 2.
    EXPECT_EQ(varnum_parts_bytes(0, 0, false), 2);
}

}  // namespace
