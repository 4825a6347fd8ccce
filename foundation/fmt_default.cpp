// Default forms of values: numbers (with the exponent form when too wide) and texts; dates
// and times are in date_format.cpp.
#include "foundation/date.h"
#include "foundation/locale.h"
#include "foundation/number.h"
#include "foundation/picture.h"
#include "foundation/value.h"

#include <cmath>
#include <cstring>

namespace {

// Writes the decimal digits of a non-negative integral double right to left ending before
// `end`; returns the new start.
char* put_digits_left(char* end, double v, int count) {
    // The bound is 2^64, past which the conversion to uint64_t would be undefined. Exactly count
    // digits come out, zeros in front included: 5 with a count of 2 gives 05, as decimals need.
    if (v < 18446744073709551616.0) {  // integer arithmetic gives the same digits, faster
        uint64_t u = uint64_t(v);
        for (int i = 0; i < count; ++i, u /= 10) *--end = static_cast<char>('0' + u % 10);
        return end;
    }
    for (int i = 0; i < count; ++i) {
        double d = std::fmod(v, 10);
        *--end = static_cast<char>('0' + int(d));
        v = (v - d) / 10;
    }
    return end;
}

// A magnitude below 1 counts 0 digits. The cap of 99 ends the loop for an infinite value and makes
// exponent_form give up.
int count_integer_digits(double magnitude) {
    int n = 0;
    for (double t = std::floor(magnitude); t >= 1 && n < 99; t = std::floor(t / 10)) ++n;
    return n;
}

// The exponent form of a value too wide for its width: mantissa with a point after its first
// digit, then "E+" and the exponent. False when it cannot fit.
bool exponent_form(char* out, int width, double magnitude, bool negative) {
    int digits = count_integer_digits(magnitude);
    for (;;) {
        if (digits >= 99) return false;
        // The shortest form takes four columns, as in 1E+8; a two-digit exponent and a minus sign
        // take one more each.
        int need = 4 + (digits >= 11 ? 1 : 0) + (negative ? 1 : 0);
        if (width < need) return false;
        // k counts mantissa digits, one of which gives way to the point: 123456789 in width 8
        // starts with k = 5, keeps 4 and becomes 1.235E+8.
        int k = std::min(width - need + 1, digits);
        if (k >= 2) --k;
        double mantissa = round_magnitude(magnitude / ten_pow(digits - k));
        if (mantissa >= ten_pow(k)) {  // rounding carried into a new digit
            // 99999 in width 7 rounds to 1000 with k = 3, so it goes round again with 6 digits and
            // gives 1.00E+5. The exponent may grow too, hence the new need.
            ++digits;
            continue;
        }
        char buf[64];
        char* p = buf + sizeof buf;
        int exponent = digits - 1;
        if (exponent >= 10) {
            *--p = static_cast<char>('0' + exponent % 10);
            *--p = static_cast<char>('0' + exponent / 10);
        } else {
            *--p = static_cast<char>('0' + exponent);
        }
        *--p = '+';
        *--p = 'E';
        if (k > 1) {
            p = put_digits_left(p, std::fmod(mantissa, ten_pow(k - 1)), k - 1);
            *--p = '.';
            mantissa = std::floor(mantissa / ten_pow(k - 1));
        }
        p = put_digits_left(p, mantissa, 1);
        if (negative) *--p = '-';
        int len = static_cast<int>(buf + sizeof buf - p);
        std::memset(out, ' ', width - len);
        std::memcpy(out + width - len, p, len);
        return true;
    }
}

int number_default(char* out, double value, uint16_t size, uint16_t type) {
    const int decimals = fld_decimals(size), integers = fld_integers(size);
    const bool is_signed = fld_is_signed(size), currency = type == '1';
    const int width = (is_signed ? 1 : 0) + (currency ? 1 : 0) + integers + (decimals ? decimals + 1 : 0);
    double magnitude = std::fabs(value);
    // v counts units of the last decimal: 3.14159 with 2 decimals becomes 314, split below into 14
    // and 3.
    double v = round_magnitude(magnitude * ten_pow(decimals));
    if (!std::isfinite(v)) fmt_invalid_once = true;
    // A value that rounds to zero loses its minus, so -0.001 with 2 decimals is valid even in an
    // unsigned field.
    bool negative = value < 0 && v >= 1;
    if (negative && !is_signed) fmt_invalid_once = true;

    if (!fmt_invalid_once) {
        char buf[128];
        char* end = buf + sizeof buf;
        char* p = end;
        if (decimals) {
            p = put_digits_left(p, std::fmod(v, ten_pow(decimals)), decimals);
            v = std::floor(v / ten_pow(decimals));
            *--p = fmt_point_once ? '.' : (locale_chars[1] ? locale_chars[1] : '.');
        }
        int written = 0;
        if (integers > 0) {
            // The first digit is written even for zero, so 0 shows as 0 and not as blanks.
            do {
                double d = v < 18446744073709551616.0 ? double(uint64_t(v) % 10) : std::fmod(v, 10);
                *--p = static_cast<char>('0' + int(d));
                v = (v - d) / 10;
            } while (++written < integers && v >= 1);
        }
        // Anything left in v did not fit the integer digits, so buf is dropped and the form starts
        // over from magnitude: 12345 in 4 unsigned columns becomes 1E+4.
        if (v >= 1) {
            if (!exponent_form(out, width, magnitude, negative)) fmt_invalid_once = true;
        } else {
            if (currency) *--p = locale_chars[0] ? locale_chars[0] : '$';
            if (is_signed) *--p = negative ? '-' : ' ';
            int len = static_cast<int>(end - p);
            std::memset(out, ' ', width - len);
            std::memcpy(out + width - len, p, len);
        }
    }
    // A flag already set on entry also leads here. Clearing both flags keeps them from touching
    // the next value.
    if (fmt_invalid_once) std::memset(out, '?', width);
    fmt_invalid_once = false;
    fmt_point_once = false;
    return width;
}

int text_default(char* out, const void* value, uint16_t size, int length) {
    auto t = static_cast<const unsigned char*>(value);
    // Clamping to 0 through size keeps the padding length below from going negative.
    int n = length < 0 ? 0 : length > size ? size : length;
    for (int i = 0; i < n; ++i) {
        unsigned char c = t[i];
        out[i] = c == 0 ? ' ' : c < ' ' ? '?' : static_cast<char>(c);
    }
    std::memset(out + n, ' ', size - n);
    fmt_invalid_once = false;
    return size;
}

}  // namespace

int fmt_by_type(char* out, const void* value, uint16_t size, uint16_t type, int text_length) {
    switch (type) {
    case 'A':
    case 'S':
        // A text type letter with a numeric size word falls through to the number form.
        if (!fld_is_number(size)) return text_default(out, value, size, text_length);
        break;
    case 'D':
    case 'J':
    case 'L':
    case 'T': return fmt_date_default(out, *static_cast<const double*>(value), type);
    default: break;
    }
    return number_default(out, *static_cast<const double*>(value), size, type);
}

int fmt_field(char* out, const void* stored, uint16_t size, uint16_t type) {
    // A text passes its full size as its length, so NULs in the field show as blanks. Numbers must
    // first become a native double, which fmt_by_type reads.
    if (!fld_is_number(size)) return fmt_by_type(out, stored, size, type, size);
    double v;
    fld_to_double(stored, size, &v);
    return fmt_by_type(out, &v, size, type, size);
}
