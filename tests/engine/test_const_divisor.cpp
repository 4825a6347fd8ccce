// Division by a constant through its reciprocal gives the hardware divide's quotient and C's
// remainder: every divisor up to 1,000, powers of two and their neighbours, large and random
// divisors up to 2^63, each against edge dividends (0, 1, around multiples of the divisor, 2^53,
// the largest below 2^63) and random ones of every size, and remainders of negative dividends by
// negative divisors.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/const_divisor.h"

namespace {

std::vector<uint64_t> divisors() {
    std::vector<uint64_t> out;
    for (uint64_t d = 1; d <= 1000; ++d) out.push_back(d);
    for (int s = 10; s < 63; ++s) {
        uint64_t p = uint64_t(1) << s;
        out.insert(out.end(), {p - 1, p, p + 1, p / 3 * 2 + 1});
    }
    out.insert(out.end(), {641, 6700417, 1000000007, 4294967291ull, 4503599627370495ull, 4503599627370449ull,
                           0x7FFFFFFFFFFFFFFFull, 0x7FFFFFFFFFFFFFFEull, 0x5555555555555555ull, 0x8000000000000000ull});
    std::mt19937_64 gen(20261227);
    for (int i = 0; i < 300; ++i) out.push_back((gen() >> (1 + gen() % 63)) | 1);
    return out;
}

// Dividends below 2^63.
std::vector<uint64_t> dividends(uint64_t d, std::mt19937_64& gen) {
    const uint64_t most = 0x7FFFFFFFFFFFFFFFull;
    std::vector<uint64_t> out = {0, 1, 2, most, most - 1, (uint64_t(1) << 53) - 1, uint64_t(1) << 53};
    uint64_t top = most / d * d;  // the largest multiple of d
    for (uint64_t n : {d - 1, d, d + 1, 2 * d - 1, 2 * d, top, top - 1, top + (d > 1 ? d - 1 : 0), top - d, top - d + 1})
        if (n <= most) out.push_back(n);
    for (int i = 0; i < 40; ++i) out.push_back(gen() >> (1 + gen() % 63));
    return out;
}

TEST(const_divisor, QuotientsAreTheDividesOnes) {
    std::mt19937_64 gen(2712);
    for (uint64_t d : divisors()) {
        const_divisor c = divisor_of(d);
        ASSERT_EQ(c.d, d);
        for (uint64_t n : dividends(d, gen)) ASSERT_EQ(quotient(c, n), n / d) << n << " / " << d;
    }
}

TEST(const_divisor, RemaindersKeepTheDividendsSign) {
    std::mt19937_64 gen(1227);
    for (uint64_t d : divisors()) {
        if (d > uint64_t(INT64_MAX)) continue;
        for (int64_t k : {int64_t(d), -int64_t(d)}) {
            const_divisor c = make_divisor(k);
            for (uint64_t u : dividends(d, gen)) {
                int64_t l = int64_t(u);
                for (int64_t v : {l, -l, l >> 1, -(l >> 1), l - 1}) {
                    ASSERT_EQ(remainder_by(c, v), v % k) << v << " % " << k;
                    if (v >= 0) {
                        ASSERT_EQ(remainder_by<true>(c, v), v % k) << v << " % " << k;
                    }
                }
            }
        }
    }
}

}  // namespace
