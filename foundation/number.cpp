// The rounding rule, powers of ten and the digits of a value for formatting.
#include "foundation/number.h"
#include "foundation/value.h"

#include <cmath>

bool fmt_invalid_once = false;
bool fmt_point_once = false;
bool strict_numbers = false;
bool parse_debit_sense = false;

int32_t round_long(double value) {
    double m = round_magnitude(std::fabs(value));
    // The negated test also catches NaN, which compares false here and so gives 0 instead of
    // reaching the cast.
    if (!(m <= 2147483647.0)) return 0;
    auto r = static_cast<int32_t>(m);
    return value < 0 ? -r : r;
}

uint32_t round_ulong(double value) {
    double m = round_magnitude(std::fabs(value));
    if (!(m <= 4294967295.0)) return 0;
    return static_cast<uint32_t>(m);
}

double ten_pow(int n) {
    static const double table[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (n < 0) n = -n;
    if (n <= 8) return table[n];
    double v = table[8];
    for (int i = 8; i < n; ++i) v *= 10;
    return v;
}

int num_to_digits(double value, uint16_t size, char* digits) {
    if (fmt_invalid_once) return -1;
    bool negative = value < 0;
    if (negative && !fld_is_signed(size) && strict_numbers) return -2;
    // With two decimals 12.345 scales to about 1234.5 and rounds to 1235, so three integer places
    // give the digits 01235.
    double v = round_magnitude(std::fabs(value) * ten_pow(fld_decimals(size)));
    if (!std::isfinite(v)) return -1;
    // A value that rounds to zero shows no sign.
    if (v < 1) negative = false;
    int n = fld_integers(size) + fld_decimals(size);
    // The bound is 2^64, from which point the cast to uint64_t would be undefined.
    if (v < 18446744073709551616.0) {  // integer arithmetic gives the same digits, faster
        uint64_t u = uint64_t(v);
        for (int i = n - 1; i >= 0; --i, u /= 10) digits[i] = static_cast<char>('0' + u % 10);
        // A remainder means the number needs more than n places: 1234 in three places writes 234,
        // leaves 1 and fails with digits already overwritten.
        if (u) return -1;
    } else {
        for (int i = n - 1; i >= 0; --i) {
            double d = std::fmod(v, 10);
            digits[i] = static_cast<char>('0' + int(d));
            v = (v - d) / 10;
        }
        if (v >= 1) return -1;
    }
    return negative ? 1 : 0;
}

const char* ulong_text(uint32_t value) {
    // Room for the ten digits of 4294967295 and the terminator; the next call overwrites the text.
    static char buf[11];
    char* p = buf + sizeof buf - 1;
    *p = '\0';
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    return p;
}
