// Division by a whole constant known ahead (a remainder's divisor read at load): a multiply by
// the divisor's reciprocal, exact for every 64-bit magnitude, in place of a hardware divide.
#pragma once

#include <cstdint>

// A whole divisor other than zero known at load: the quotient of a magnitude by it is a multiply
// by its reciprocal and a shift, exact for every 64-bit magnitude (a hardware divide takes many
// times longer). The reciprocal is rounded up from 2^(64 + s) / d, s = floor(log2 d); when it
// needs 65 bits its top bit is added back by `add`'s fix-up.
struct const_divisor {
    uint64_t magic = 0;  // 0: d is a power of two (a shift alone)
    uint64_t d = 1;      // the divisor's magnitude
    uint8_t shift = 0;
    uint8_t add = 0;
};
// A divisor's magnitude (not zero).
inline const_divisor divisor_of(uint64_t d) {
    const_divisor c;
    c.d = d;
    c.shift = uint8_t(63 - __builtin_clzll(c.d));
    if ((c.d & (c.d - 1)) == 0) return c;
    unsigned __int128 top = (unsigned __int128)1 << (64 + c.shift);
    uint64_t m = uint64_t(top / c.d), rest = uint64_t(top % c.d);
    if (c.d - rest < (uint64_t(1) << c.shift)) {
        c.magic = m + 1;
    } else {
        // 2^(65 + s) / d rounded up, less its top bit 2^64.
        uint64_t twice = rest + rest;
        c.magic = m + m + (twice >= c.d || twice < rest ? 1 : 0) + 1;
        c.add = 1;
    }
    return c;
}
// A signed divisor (not zero): its magnitude.
inline const_divisor make_divisor(int64_t k) { return divisor_of(k < 0 ? 0 - uint64_t(k) : uint64_t(k)); }

[[gnu::always_inline]] inline uint64_t quotient(const const_divisor& c, uint64_t n) {
    if (!c.magic) return n >> c.shift;
    uint64_t q = uint64_t(((unsigned __int128)n * c.magic) >> 64);
    if (c.add) q = ((n - q) >> 1) + q;
    return q >> c.shift;
}
// l % k as C's remainder gives it (the dividend's sign), for a dividend that is never negative
// when NONNEG is set.
template <bool NONNEG = false>
[[gnu::always_inline]] inline int64_t remainder_by(const const_divisor& c, int64_t l) {
    if (NONNEG || l >= 0) {
        uint64_t n = uint64_t(l);
        return int64_t(n - quotient(c, n) * c.d);
    }
    uint64_t n = 0 - uint64_t(l);
    return -int64_t(n - quotient(c, n) * c.d);
}
