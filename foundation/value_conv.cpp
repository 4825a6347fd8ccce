// Conversions between the stored forms of numbers and doubles.
#include "foundation/number.h"
#include "foundation/value.h"
#include "foundation/value_binary_int.h"
#include "foundation/value_conv_general.h"

#include <cmath>
#include <cstring>

namespace {

// The form bits are tested in a fixed order, and a size with none of the four number bits is
// itself the byte count. A decimal field with 5 integers and 2 decimals takes 3 + 1 digit bytes
// plus the exponent byte, 5 in all.
inline int size_bytes(uint16_t size) {
    int digits = fld_integers(size) + fld_decimals(size);
    if (size & FLD_BINARY) return digits <= 4 ? 2 : digits <= 8 ? 4 : digits <= 13 ? 6 : 8;
    if (size & FLD_FLOAT) return digits <= 6 ? 4 : 8;
    if (size & FLD_ZONED) return digits;
    // Integer and decimal digits are paired separately, outward from the decimal point, so an odd
    // count on either side still takes a whole byte.
    if (size & FLD_DECIMAL) return (fld_integers(size) + 1) / 2 + (fld_decimals(size) + 1) / 2 + 1;
    return size;
}

double binary_to_double(const unsigned char* p, uint16_t size, bool big) {
    int n = size_bytes(size);
    uint64_t u = read_uint(p, n, big);
    bool sgn = fld_is_signed(size);
    switch (n) {
    case 2: return sgn ? double(int16_t(uint16_t(u))) : double(uint16_t(u));
    case 4: return sgn ? double(int32_t(uint32_t(u))) : double(uint32_t(u));
    case 6:
        // Six bytes have no integer type of their own: when bit 47 is set, the upper 16 bits are
        // filled with ones, so FF FF FF FF FF FF reads as -1.
        if (sgn && (u & 0x800000000000ull)) return double(int64_t(u | 0xFFFF000000000000ull));
        return double(u);
    default: return double(int64_t(u));
    }
}

// A minus is either a leading '-' or a last byte of 0x40 or more, the mark double_to_zoned leaves.
// In an unsigned field a leading '-' is skipped and the value stays positive.
double zoned_to_double(const unsigned char* p, uint16_t size) {
    int n = size_bytes(size);
    if (n == 0) return 0;
    double v = 0;
    int i = 0;
    bool minus = p[0] == '-';
    if (minus) i = 1;
    // The low four bits are the digit whether or not the byte carries the sign: 0x33 and 0xF3 both
    // give 3. A blank (0x20) counts as 0.
    for (; i < n; ++i) v = v * 10 + (p[i] & 0x0F);
    if (fld_is_signed(size) && (minus || p[n - 1] >= 0x40)) v = -v;
    return v;
}

// The bytes are copied in host order whatever byte order the caller asked for, and memcpy puts no
// alignment demand on the stored address.
double float_to_double(const unsigned char* p, uint16_t size) {
    if (size_bytes(size) == 4) {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    double d;
    std::memcpy(&d, p, 8);
    return d;
}

// Digits are stored in base 100 after an exponent byte that counts the digit pairs before the
// decimal point. In a 5-byte field 123.45 is 0xC2, 1, 23, 45, 0: the loop gives 1234500 and leaves
// e at -2, and two divisions by 100 give 123.45.
double decimal_to_double(const unsigned char* p, uint16_t size) {
    int n = size_bytes(size);
    // No stored value begins with a zero byte (the exponent byte of a negative value is at
    // least 47): zeroed storage reads as zero rather than as a huge negative number.
    if (p[0] == 0) return 0;
    // Positive values have the top bit of the exponent byte set. A negative value stores 63 - e
    // and each pair as 99 - pair, so -123.45 is 61, 98, 76, 54, 99.
    bool negative = (p[0] & 0x80) == 0;
    int e = negative ? 63 - p[0] : p[0] - 0xC0;
    double v = 0;
    for (int i = 1; i < n; ++i) {
        v = v * 100 + (negative ? 99 - p[i] : p[i]);
        --e;
    }
    // double_to_decimal keeps e within the number of digit bytes, so e is zero or below here and
    // dividing is enough.
    for (; e < 0; ++e) v /= 100;
    return negative ? -v : v;
}

// Binary and zoned fields hold scaled integers and are divided by the power of ten of their
// decimals. Float and decimal forms carry their own exponent and must not be scaled again. A size
// without a number form gives 0.
void to_double_general(const void* stored, uint16_t size, double* out, bool big) {
    auto p = static_cast<const unsigned char*>(stored);
    if (size & FLD_BINARY) {
        *out = binary_to_double(p, size, big) / ten_pow(fld_decimals(size));
    } else if (size & FLD_FLOAT) {
        *out = float_to_double(p, size);
    } else if (size & FLD_ZONED) {
        *out = zoned_to_double(p, size) / ten_pow(fld_decimals(size));
    } else if (size & FLD_DECIMAL) {
        *out = decimal_to_double(p, size);
    } else {
        *out = 0;
    }
}

void double_to_binary(double value, uint16_t size, unsigned char* p, bool big) {
    // An unsigned field stores the magnitude: -5 becomes 5.
    bool negative = value < 0 && fld_is_signed(size);
    double m = round_magnitude(std::fabs(value) * ten_pow(fld_decimals(size)));
    // Magnitudes below 1 are 0 after rounding; 2^64 and beyond (and NaN) store 0.
    uint64_t u = (m >= 1 && m < 18446744073709551616.0) ? uint64_t(m) : 0;
    // Two's complement over 64 bits; write_uint then keeps the low bytes, so -2 in two bytes is FF
    // FE. A magnitude too large for the field loses its high bytes the same way.
    if (negative) u = ~u + 1;
    write_uint(p, size_bytes(size), u, big);
}

// Digits are written from the right, so a value too long for the field keeps its low digits: 12345
// in 3 positions stores 345. Infinity and NaN store zeros.
void double_to_zoned(double value, uint16_t size, unsigned char* p) {
    int n = size_bytes(size);
    bool negative = value < 0;
    double v = round_magnitude(std::fabs(value) * ten_pow(fld_decimals(size)));
    if (!std::isfinite(v)) v = 0;
    int i = n - 1;
    if (v < 18446744073709551616.0) {  // integer arithmetic gives the same digits, faster
        for (uint64_t u = uint64_t(v); i >= 0 && u; --i, u /= 10) p[i] = static_cast<unsigned char>('0' + u % 10);
    } else {
        // From 2^64 on the value no longer fits the integer, so the digits are peeled off in
        // floating point.
        for (; i >= 0 && v >= 1; --i) {
            double d = std::fmod(v, 10);
            p[i] = static_cast<unsigned char>('0' + int(d));
            v = (v - d) / 10;
        }
    }
    for (; i >= 0; --i) p[i] = '0';
    // The sign is merged into the last digit and therefore has to come after the zero fill. For
    // -123 the last byte '3' (0x33) becomes 0xF3, which the readers recognize as 0x40 or more.
    if (negative && fld_is_signed(size) && n > 0) p[n - 1] |= 0xF0;
}

void double_to_float(double value, uint16_t size, unsigned char* p) {
    if (size_bytes(size) == 8) {
        std::memcpy(p, &value, 8);
    } else {
        float f = static_cast<float>(value);
        std::memcpy(p, &f, 4);
    }
}

// Finds how many digit pairs stand before the decimal point, scales the value so that all digit
// bytes form one whole number, and writes that number in base 100 from the right.
void double_to_decimal(double value, uint16_t size, unsigned char* p) {
    int n = size_bytes(size);
    int digit_bytes = n - 1;
    double m = std::fabs(value);
    if (!std::isfinite(m)) m = 0;
    int int_digits = 0;
    // Below 1e18 the integer part fits 64 bits, and its digits are counted exactly without
    // floating-point division.
    if (m < 1e18) {
        for (uint64_t u = uint64_t(m); u; u /= 10) ++int_digits;
    } else {
        for (double t = std::floor(m); t >= 1 && int_digits < 400; t = std::floor(t / 10)) ++int_digits;
    }
    int e = (int_digits + 1) / 2;
    // More integer pairs than the field has digit bytes: the field is set to zero (0xC0 and zero
    // bytes) instead of losing leading digits.
    if (e > digit_bytes) {
        p[0] = 0xC0;
        std::memset(p + 1, 0, digit_bytes);
        return;
    }
    // With 4 digit bytes and e = 2, 123.45 is multiplied by 10^4 to 1234500, the pairs 01 23 45
    // 00.
    double v = round_magnitude(m * ten_pow(2 * (digit_bytes - e)));
    // Rounding may carry into a new leading digit pair (999.999 becomes 1000): one more
    // integer byte, when the field has it.
    if (v >= ten_pow(2 * digit_bytes)) {
        if (++e > digit_bytes) {
            p[0] = 0xC0;
            std::memset(p + 1, 0, digit_bytes);
            return;
        }
        v = round_magnitude(m * ten_pow(2 * (digit_bytes - e)));
    }
    // A negative value that rounds to zero is stored as zero: its complemented form would
    // read back as a large negative number.
    bool negative = value < 0 && fld_is_signed(size) && v >= 1;
    const bool small = v < 18446744073709551616.0;
    uint64_t u = small ? uint64_t(v) : 0;
    for (int i = n - 1; i >= 1; --i) {
        int d;
        if (small) {
            d = int(u % 100);
            u /= 100;
        } else {
            d = int(std::fmod(v, 100));
            v = (v - d) / 100;
        }
        p[i] = static_cast<unsigned char>(negative ? 99 - d : d);
    }
    p[0] = static_cast<unsigned char>(negative ? 63 - e : 0xC0 + e);
}

// Unlike the reading direction, which gives 0, a size without a number form leaves the storage
// untouched.
void from_double_general(const double* value, uint16_t size, void* stored, bool big) {
    auto p = static_cast<unsigned char*>(stored);
    if (size & FLD_BINARY) {
        double_to_binary(*value, size, p, big);
    } else if (size & FLD_FLOAT) {
        double_to_float(*value, size, p);
    } else if (size & FLD_ZONED) {
        double_to_zoned(*value, size, p);
    } else if (size & FLD_DECIMAL) {
        double_to_decimal(*value, size, p);
    }
}

// The common stored forms of integers, without the general path's scaling and rounding. Each
// gives exactly the general path's result: dividing by 10^0 = 1 and rounding a whole number
// change nothing, and sums of at most 15 digits are exact in a double as in an integer.

// A zoned field of at most 15 positions without decimals.
inline bool zoned_int_fast(const unsigned char* p, uint16_t size, double* out) {
    // Comparing all form bits and the decimals at once admits nothing but a pure zoned field
    // without decimals.
    if ((size & (FLD_NUMBER | FLD_DECIMALS)) != FLD_ZONED) return false;
    int n = size_bytes(size);
    if (n == 0 || n > 15) return false;
    bool minus = p[0] == '-';
    uint64_t v = 0;
    for (int i = minus ? 1 : 0; i < n; ++i) v = v * 10 + (p[i] & 0x0F);
    double d = double(v);
    *out = fld_is_signed(size) && (minus || p[n - 1] >= 0x40) ? -d : d;
    return true;
}

// Each shortcut declines before it writes to out, so they can be tried in turn and the general
// path still starts clean.
void to_double(const void* stored, uint16_t size, double* out, bool big) {
    auto p = static_cast<const unsigned char*>(stored);
    if (binary_int_to_double(p, size, out, big) || zoned_int_fast(p, size, out)) return;
    to_double_general(stored, size, out, big);
}

// The shortcut also declines fractions and values of 2^63 and beyond in size; 2.5 for a binary
// field goes on to be rounded by the general path.
void from_double(const double* value, uint16_t size, void* stored, bool big) {
    if (double_to_binary_int(*value, size, stored, big)) return;
    from_double_general(value, size, stored, big);
}

}  // namespace

int fld_size_bytes(uint16_t size) { return size_bytes(size); }

// The fld_ and num_ functions work on most-significant-first storage, the native_ ones on host
// order. The difference reaches binary fields alone; the other forms ignore the flag.
void fld_to_double_general(const void* stored, uint16_t size, double* out) { to_double_general(stored, size, out, true); }
void double_to_fld_general(const double* value, uint16_t size, void* stored) {
    from_double_general(value, size, stored, true);
}
void native_to_double_general(const void* host, uint16_t size, double* out) {
    to_double_general(host, size, out, false);
}
void double_to_native_general(const double* value, uint16_t size, void* host) {
    from_double_general(value, size, host, false);
}

void fld_to_double(const void* stored, uint16_t size, double* out) { to_double(stored, size, out, true); }
void num_unpack(const void* stored, uint16_t size, double* out) { to_double(stored, size, out, true); }
void native_to_double(const void* host, uint16_t size, double* out) { to_double(host, size, out, false); }

void double_to_fld(const double* value, uint16_t size, void* stored) { from_double(value, size, stored, true); }
void num_pack(const double* value, uint16_t size, void* stored) { from_double(value, size, stored, true); }
void double_to_native(const double* value, uint16_t size, void* host) { from_double(value, size, host, false); }
