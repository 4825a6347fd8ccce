// Binary integer fields without decimals, the commonest stored number: their conversions inline,
// for fld_to_double and double_to_fld and for callers on a hot path. Each gives exactly the
// general conversion's result (dividing by 10^0 = 1 and rounding a whole number change nothing)
// or declines.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/value.h"

// Bytes of a binary field of these digits.
inline int binary_bytes(uint16_t size) {
    int digits = fld_integers(size) + fld_decimals(size);
    return digits <= 4 ? 2 : digits <= 8 ? 4 : digits <= 13 ? 6 : 8;
}

// Reads an n-byte integer, most significant byte first (big) or in host order.
inline uint64_t read_uint(const unsigned char* p, int n, bool big) {
    uint64_t v = 0;
    if (big) {
        for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    } else {
        for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    }
    return v;
}

inline void write_uint(unsigned char* p, int n, uint64_t v, bool big) {
    for (int i = 0; i < n; ++i) {
        p[big ? n - 1 - i : i] = static_cast<unsigned char>(v);
        v >>= 8;
    }
}

// N bytes, most significant first, as one load and a byte swap.
template <int N>
inline uint64_t read_be(const unsigned char* p) {
    if constexpr (N == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return __builtin_bswap16(v);
    } else if constexpr (N == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return __builtin_bswap32(v);
    } else if constexpr (N == 6) {
        return read_be<4>(p) << 16 | read_be<2>(p + 4);
    } else {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return __builtin_bswap64(v);
    }
}

// A binary field of N bytes as a signed or unsigned integer (8 bytes read signed).
template <int N>
inline double binary_int(const unsigned char* p, bool sgn, bool big) {
    uint64_t u = big ? read_be<N>(p) : read_uint(p, N, big);
    if constexpr (N == 2) return sgn ? double(int16_t(uint16_t(u))) : double(uint16_t(u));
    if constexpr (N == 4) return sgn ? double(int32_t(uint32_t(u))) : double(uint32_t(u));
    if constexpr (N == 6) {
        if (sgn && (u & 0x800000000000ull)) return double(int64_t(u | 0xFFFF000000000000ull));
        return double(u);
    }
    return double(int64_t(u));
}

// A binary field without decimals to a double; false for every other form.
inline bool binary_int_to_double(const void* stored, uint16_t size, double* out, bool big = true) {
    if ((size & (FLD_NUMBER | FLD_DECIMALS)) != FLD_BINARY) return false;
    auto p = static_cast<const unsigned char*>(stored);
    bool sgn = fld_is_signed(size);
    switch (binary_bytes(size)) {
    case 2: *out = binary_int<2>(p, sgn, big); return true;
    case 4: *out = binary_int<4>(p, sgn, big); return true;
    case 6: *out = binary_int<6>(p, sgn, big); return true;
    default: *out = binary_int<8>(p, sgn, big); return true;
    }
}

// A whole value below 2^63 into a binary field without decimals; false for other values and
// forms.
inline bool double_to_binary_int(double value, uint16_t size, void* stored, bool big = true) {
    if ((size & (FLD_NUMBER | FLD_DECIMALS)) != FLD_BINARY) return false;
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return false;
    auto whole = int64_t(value);
    if (double(whole) != value) return false;
    uint64_t u = whole < 0 ? 0 - uint64_t(whole) : uint64_t(whole);
    if (whole < 0 && fld_is_signed(size)) u = ~u + 1;
    auto p = static_cast<unsigned char*>(stored);
    switch (binary_bytes(size)) {
    case 2: write_uint(p, 2, u, big); break;
    case 4: write_uint(p, 4, u, big); break;
    case 6: write_uint(p, 6, u, big); break;
    default: write_uint(p, 8, u, big); break;
    }
    return true;
}
