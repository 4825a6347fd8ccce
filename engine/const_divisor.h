// Division by a whole constant known ahead (a remainder's divisor read at load): a multiply by
// the divisor's reciprocal, exact for every magnitude below 2^63, in place of a hardware divide.
#pragma once

#include <cstdint>

// A whole divisor d other than zero (its magnitude, at most 2^63), l = ceil(log2 d): the quotient
// of n < 2^63 by it is floor(n * m / 2^(63 + l)) with the reciprocal m = ceil(2^(63 + l) / d),
// which is below 2^64. The error m * d - 2^(63 + l) is below d <= 2^l, so n times it stays below
// 2^(63 + l) and the floor is that of n / d. Worked as the high half of 2n times m, shifted by l.
struct const_divisor {
    uint64_t magic = 0;
    uint64_t d = 1;
    uint8_t shift = 0;
};
// A divisor's magnitude (1 to 2^63).
inline const_divisor divisor_of(uint64_t d) {
    const_divisor c;
    c.d = d;
    c.shift = d == 1 ? 0 : uint8_t(64 - __builtin_clzll(d - 1));
    unsigned __int128 top = (unsigned __int128)1 << (63 + c.shift);
    c.magic = uint64_t(top / d) + (top % d != 0 ? 1 : 0);
    return c;
}
// A signed divisor (not zero): its magnitude.
inline const_divisor make_divisor(int64_t k) { return divisor_of(k < 0 ? 0 - uint64_t(k) : uint64_t(k)); }

// n / d for n below 2^63.
[[gnu::always_inline]] inline uint64_t quotient(const const_divisor& c, uint64_t n) {
    return uint64_t(((unsigned __int128)(n + n) * c.magic) >> 64) >> c.shift;
}
// l % k as C's remainder gives it (the dividend's sign) for l above -2^63, for a dividend that is
// never negative when NONNEG is set.
template <bool NONNEG = false>
[[gnu::always_inline]] inline int64_t remainder_by(const const_divisor& c, int64_t l) {
    if (NONNEG) {
        uint64_t n = uint64_t(l);
        return int64_t(n - quotient(c, n) * c.d);
    }
    uint64_t sign = uint64_t(l >> 63);  // all ones when negative
    uint64_t n = (uint64_t(l) ^ sign) - sign;
    return int64_t(((n - quotient(c, n) * c.d) ^ sign) - sign);
}
