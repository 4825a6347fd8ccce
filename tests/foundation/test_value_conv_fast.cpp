// The shortcuts of fld_to_double and double_to_fld against the general conversions: bit for bit
// the same over the edges of every integer form (and the forms that take no shortcut).
#include "foundation/value.h"
#include "foundation/value_conv_general.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Covers 4 kinds, 20 integer lengths, 3 decimal counts and both signs, 480 size words. Up to 19 +
// 2 digits are asked for, beyond the 18 that a number field fills at its highest value.
std::vector<uint16_t> size_words() {
    std::vector<uint16_t> out;
    for (uint16_t kind : {FLD_BINARY, FLD_ZONED, FLD_DECIMAL, FLD_FLOAT})
        for (int ints = 0; ints <= 19; ++ints)
            for (int decs : {0, 1, 2})
                for (bool sgn : {false, true}) out.push_back(fld_number_size(kind, ints, decs, sgn));
    return out;
}

std::vector<double> values() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> out = {0.0,  -0.0, 1,    -1,   0.5,  -0.5, 0.49999998, 0.49999997, 1.5,  -2.5,
                               9,    10,   99.999, 12345.678, 32767, 32768, 65535, 65536, -32768, -32769,
                               2147483647.0, 2147483648.0, 4294967295.0, 4294967296.0, -2147483648.0,
                               140737488355327.0, 140737488355328.0, 281474976710656.0, 1e15, 999999999999999.0,
                               9007199254740991.0, 9007199254740992.0, 9007199254740994.0, 1e18, 9223372036854774784.0,
                               9223372036854775808.0, -9223372036854775808.0, 18446744073709549568.0,
                               18446744073709551616.0, 1e19, 3e20, inf, -inf,
                               std::numeric_limits<double>::quiet_NaN(), 1e-300};
    // The count is taken before the loop, which appends to the same vector; testing out.size()
    // instead would never end.
    size_t n = out.size();
    for (size_t i = 0; i < n; ++i) {
        out.push_back(-out[i]);
        // Adds the nearest doubles around an edge, where a range check or rounding could go either
        // way: the one just below 0.5 must not round up. For a negative value both calls step
        // toward zero.
        out.push_back(std::nextafter(out[i], 0.0));
        out.push_back(std::nextafter(out[i], inf));
    }
    return out;
}

TEST(FastConversions, StoringMatchesTheGeneralPath) {
    for (uint16_t size : size_words()) {
        for (double v : values()) {
            unsigned char fast[32], general[32];
            // Both buffers start alike and are compared over all 32 bytes, so a byte written past
            // the field by only one path, or left out by only one, is caught as well. The longest
            // field, 21 zoned digits, fits.
            std::memset(fast, 0xA5, sizeof fast);
            std::memset(general, 0xA5, sizeof general);
            double_to_fld(&v, size, fast);
            double_to_fld_general(&v, size, general);
            ASSERT_EQ(std::memcmp(fast, general, sizeof fast), 0) << std::hex << size << " " << v;
            double_to_native(&v, size, fast);
            double_to_native_general(&v, size, general);
            ASSERT_EQ(std::memcmp(fast, general, sizeof fast), 0) << std::hex << size << " " << v << " native";
        }
    }
}

// Stored bytes: all-zero, all-one, sign and top bits, zoned digits with marks, blanks, a leading
// minus and bytes that are no digits, and a pseudo-random spread.
std::vector<std::vector<unsigned char>> patterns() {
    std::vector<std::vector<unsigned char>> out;
    for (int fill : {0x00, 0xFF, 0x80, 0x7F, 0x30, 0x39, 0x20, 0x2D, 0xF9, 0x3F})
        out.push_back(std::vector<unsigned char>(32, static_cast<unsigned char>(fill)));
    std::vector<unsigned char> p(32, '9');
    p[0] = '-';
    out.push_back(p);
    // Puts a marked or plain last digit at the end of a field of every length from 1 to 19, so
    // each zoned field up to that length meets the mark in its final byte.
    for (int last : {0x40, 0xF0, 0xF9, 0x49, 0x39}) {
        std::vector<unsigned char> q(32, '7');
        for (size_t len = 1; len <= 19; ++len) {
            // Refilling removes the mark of the previous length.
            q.assign(32, '7');
            q[len - 1] = static_cast<unsigned char>(last);
            out.push_back(q);
        }
    }
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    uint32_t x = 12345;
    for (int r = 0; r < 200; ++r) {
        std::vector<unsigned char> q(32);
        for (auto& b : q) {
            x = x * 1103515245u + 12345u;
            // The middle bits are taken because the low bits of such a generator repeat after a
            // few steps.
            b = static_cast<unsigned char>(x >> 16);
        }
        out.push_back(q);
    }
    return out;
}

TEST(FastConversions, LoadingMatchesTheGeneralPath) {
    for (uint16_t size : size_words()) {
        for (const auto& p : patterns()) {
            double fast = 0, general = 0;
            fld_to_double(p.data(), size, &fast);
            fld_to_double_general(p.data(), size, &general);
            // Comparing the bytes tells -0.0 from 0.0 and lets equal NaNs pass; == would do the
            // opposite in both cases.
            ASSERT_EQ(std::memcmp(&fast, &general, sizeof fast), 0) << std::hex << size << " " << fast << " " << general;
            native_to_double(p.data(), size, &fast);
            native_to_double_general(p.data(), size, &general);
            ASSERT_EQ(std::memcmp(&fast, &general, sizeof fast), 0) << std::hex << size << " native";
        }
    }
}

}  // namespace
