// Field values to and from the database session's external forms.
#include "files/ora_types.h"
#include "foundation/date.h"
#include "foundation/expr_stack.h"
#include "foundation/number.h"
#include "foundation/value.h"
#include "platform/db/varnum.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int64_t seconds_per_day = 86400;

unsigned char* at(const ora_bind_desc* b, int row_offset) {
    return static_cast<unsigned char*>(b->data) + row_offset;
}

// Half away from zero, with the tolerance the stored forms round with.
int64_t round_half_up(double v) {
    double m = std::fabs(v), f = std::floor(m);
    if (m - f >= 0.49999998) f += 1;
    return static_cast<int64_t>(v < 0 ? -f : f);
}

void put_date(unsigned char* p, int year, int month, int day, int h, int m, int s) {
    p[0] = static_cast<unsigned char>(year / 100 + 100);
    p[1] = static_cast<unsigned char>(year % 100 + 100);
    p[2] = static_cast<unsigned char>(month);
    p[3] = static_cast<unsigned char>(day);
    p[4] = static_cast<unsigned char>(h + 1);
    p[5] = static_cast<unsigned char>(m + 1);
    p[6] = static_cast<unsigned char>(s + 1);
}

// VARNUM of v rounded to decimals, from at most precision significant digits.
void put_varnum(unsigned char* p, double v, int decimals, int precision) {
    double scaled = std::fabs(v) * ten_pow(decimals);
    double f = std::floor(scaled);
    if (scaled - f >= 0.49999998) f += 1;
    if (f < 1e18) {  // the digits fit an integer: straight to VARNUM (NaN goes on below)
        uint64_t u = static_cast<uint64_t>(f);
        int n = decimal_digits(u);
        if (precision > 0 && n > precision) {
            uint64_t cut = pow10_u64(n - precision);
            u = u / cut * cut;
        }
        if (varnum_from_scaled(u, decimals, v < 0, p)) return;
    }
    char b[400];  // a double has up to 309 integer digits
    std::snprintf(b, sizeof b, "%.0f", f);
    std::string digits = b;
    if (precision > 0 && static_cast<int>(digits.size()) > precision)
        for (size_t i = precision; i < digits.size(); ++i) digits[i] = '0';
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, decimals - digits.size() + 1, '0');
    std::string text = v < 0 ? "-" : "";
    text += digits.substr(0, digits.size() - decimals);
    if (decimals > 0) text += "." + digits.substr(digits.size() - decimals);
    if (!varnum_from_decimal(text, p)) {  // beyond the NUMBER range
        p[0] = 1;
        p[1] = 0x80;
    }
}

// A VARNUM into a binary field as varnum_value and double_to_fld store it, in integer
// arithmetic. For a value with no more decimals than the field and a scaled magnitude below
// 2^50, the double path's roundings stay within 0.375 of the whole number, which its rounding
// (halves up, with a tolerance of 2e-8) brings back; other values answer false.
int decimals_of(uint16_t size) { return fld_decimals(size); }

// A number in parts into a binary field (the field's bytes as fld_size_bytes counts them).
bool parts_to_binary(uint64_t m, int k, bool neg, uint16_t size, void* field) {
    if ((size & FLD_NUMBER) != FLD_BINARY) return false;
    uint64_t u;
    if (!scaled_binary(m, k + decimals_of(size), neg, fld_is_signed(size), u)) return false;
    // the low-order bytes, most significant first
    uint64_t be = __builtin_bswap64(u);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&be);
    auto out = static_cast<unsigned char*>(field);
    int digits = fld_integers(size) + decimals_of(size);
    switch (int n = digits <= 4 ? 2 : digits <= 8 ? 4 : digits <= 13 ? 6 : 8) {
    case 8: std::memcpy(out, b, 8); break;
    case 6: std::memcpy(out, b + 2, 6); break;
    case 4: std::memcpy(out, b + 4, 4); break;
    case 2: std::memcpy(out, b + 6, 2); break;
    default: std::memcpy(out, b + 8 - n, static_cast<size_t>(n)); break;
    }
    return true;
}

// Base-100 digit pairs of v (below 10^8) as the four bytes of a word, the first pair highest.
inline uint32_t four_pairs(uint32_t v) {
    uint32_t hi = v / 10000, lo = v % 10000;
    return (hi / 100) << 24 | (hi % 100) << 16 | (lo / 100) << 8 | lo % 100;
}

// The low n bytes (1 to 8) of w at out, the highest first.
inline void put_low_bytes(unsigned char* out, uint64_t w, int n) {
    uint64_t be = __builtin_bswap64(w << (8 * (8 - n)));
    switch (n) {
    case 8: std::memcpy(out, &be, 8); break;
    case 7: std::memcpy(out, &be, 4); std::memcpy(out + 3, reinterpret_cast<unsigned char*>(&be) + 3, 4); break;
    case 6: std::memcpy(out, &be, 4); std::memcpy(out + 2, reinterpret_cast<unsigned char*>(&be) + 2, 4); break;
    case 5: std::memcpy(out, &be, 4); out[4] = reinterpret_cast<unsigned char*>(&be)[4]; break;
    case 4: std::memcpy(out, &be, 4); break;
    case 3: std::memcpy(out, &be, 2); out[2] = reinterpret_cast<unsigned char*>(&be)[2]; break;
    case 2: std::memcpy(out, &be, 2); break;
    default: out[0] = reinterpret_cast<unsigned char*>(&be)[0]; break;
    }
}

// A number in parts into a base-100 decimal field as double_to_fld stores the double nearest
// to it, in integer arithmetic: the field's digit pairs hold the value times 100^(pairs - e),
// where e pairs take the integer digits. When that product is a whole number below 2^50 (no
// digit falls off the field), the double path's two roundings stay within 0.26 of it and its
// rounding brings it back; other values (and integer digits beyond the field) answer false.
// m may end in zeros: they are dropped only where the shift to the pairs would be negative.
bool parts_to_decimal(uint64_t m, int k, bool neg, uint16_t size, void* field) {
    if ((size & FLD_NUMBER) != FLD_DECIMAL) return false;
    int n = fld_size_bytes(size), pairs = n - 1;
    if (pairs < 1 || pairs > 11) return false;
    uint64_t r = 0;
    int e = 0;
    if (m != 0) {
        // the integer digits of the value
        int int_digits = decimal_digits(m) + k;
        e = int_digits > 0 ? (int_digits + 1) / 2 : 0;
        if (e > pairs) return false;
        int shift = k + 2 * (pairs - e);
        if (shift < 0) {
            strip_trailing_zeros(m, k);
            shift = k + 2 * (pairs - e);
        }
        // (a shift beyond 15 puts any digit at 10^16 or more, past 2^50)
        if (shift < 0 || shift > 15 || __builtin_mul_overflow(m, pow10_u64(shift), &r) || r >= (1ULL << 50))
            return false;
    }
    // r below 2^50 has at most 8 pairs: the high 4 and the low 4, with pairs of zeros before them
    uint64_t w = uint64_t{four_pairs(static_cast<uint32_t>(r / 100000000))} << 32 |
                 four_pairs(static_cast<uint32_t>(r % 100000000));
    auto out = static_cast<unsigned char*>(field);
    unsigned char lead = 0;
    if (neg && fld_is_signed(size) && r != 0) {
        w = 0x6363636363636363ULL - w;  // each pair p as 99 - p (no pair exceeds 99: no borrow)
        lead = 99;
        out[0] = static_cast<unsigned char>(63 - e);
    } else {
        out[0] = static_cast<unsigned char>(0xC0 + e);
    }
    for (int i = 8; i < pairs; ++i) out[i - 7] = lead;
    int low = pairs < 8 ? pairs : 8;
    put_low_bytes(out + 1 + pairs - low, w, low);
    return true;
}

// A VARNUM into a binary or base-100 decimal field, as value_from_ora's double path stores it.
bool varnum_to_field(const unsigned char* p, uint16_t size, void* field) {
    uint64_t m;
    int k;
    bool neg;
    return varnum_split(p, m, k, neg) &&
           (parts_to_binary(m, k, neg, size, field) || parts_to_decimal(m, k, neg, size, field));
}

double varnum_value(const unsigned char* p) {
    double d;
    if (varnum_to_double(p, d)) return d;
    return std::strtod(varnum_to_decimal(p).c_str(), nullptr);
}

}  // namespace

bool ora_parts_to_decimal(uint64_t m, int k, bool neg, uint16_t size, void* field) {
    return parts_to_decimal(m, k, neg, size, field);
}

void ora_varchar_to_text(const unsigned char* p, int bind_size, void* field, uint16_t size,
                         uint16_t type) {
    // what the push and pop of the text would store
    uint16_t len;
    std::memcpy(&len, p, 2);
    if (len > bind_size - 2) len = static_cast<uint16_t>(bind_size - 2);
    auto out = static_cast<char*>(field);
    int n = len < size ? len : size;
    if (n > 0) std::memcpy(out, p + 2, n);
    char trim = type == 'S' ? ' ' : '\0';
    while (n > 0 && out[n - 1] == trim) --n;
    std::memset(out + n, type == 'S' ? '\0' : ' ', size - n);
}

bool ora_number_to_binary(const unsigned char* form, uint16_t size, void* field) {
    uint64_t m;
    int k;
    bool neg;
    return number_parts(form, m, k, neg) && parts_to_binary(m, k, neg, size, field);
}

void value_to_ora(const ora_bind_desc* b, const void* field, uint16_t size, uint16_t type,
                  int row_offset) {
    unsigned char* p = at(b, row_offset);
    const char* text = static_cast<const char*>(field);
    if (fld_is_number(size)) {
        double v;
        num_unpack(field, size, &v);
        switch (b->type) {
        case ORA_DATE:
            if (type == 'D') {
                date_parts sp = date_split(static_cast<uint32_t>(round_half_up(v)));
                put_date(p, sp.year, sp.month, sp.day, 0, 0, 0);
            } else {
                int64_t secs = round_half_up(v);
                int64_t rest = secs % seconds_per_day;
                if (rest < 0) rest = 0;
                int h = static_cast<int>(rest / 3600), m = static_cast<int>(rest / 60 % 60),
                    s = static_cast<int>(rest % 60);
                if (secs >= seconds_per_day) {
                    date_parts sp = date_split(static_cast<uint32_t>(secs / seconds_per_day + DAY_1970));
                    put_date(p, sp.year, sp.month, sp.day, h, m, s);
                } else {
                    put_date(p, 0, 0, 0, h, m, s);
                }
            }
            return;
        case ORA_INTEGER: {
            int64_t x = round_half_up(v);
            if (b->size == 2) {
                int16_t y = static_cast<int16_t>(x);
                std::memcpy(p, &y, 2);
            } else {
                int32_t y = static_cast<int32_t>(x);
                std::memcpy(p, &y, 4);
            }
            return;
        }
        case ORA_NUMBER:  // held as the VARNUM it binds as
            p[0] = 0;
            put_varnum(p + 1, v, fld_decimals(size), fld_integers(size) + fld_decimals(size) + 1);
            return;
        default:
            put_varnum(p, v, fld_decimals(size), fld_integers(size) + fld_decimals(size) + 1);
            return;
        }
    }
    if (b->type == ORA_VARCHAR) {
        size_t n = strnlen(text, size);
        if (static_cast<int>(n) > b->size - 2) n = b->size - 2;
        size_t len = n;
        while (len > 0 && text[len - 1] == ' ') --len;
        if (len == 0) {
            p[2] = ' ';
            len = 1;
        } else {
            std::memcpy(p + 2, text, len);
        }
        uint16_t l = static_cast<uint16_t>(len);
        std::memcpy(p, &l, 2);
        return;
    }
    if (b->type == ORA_DATE) {  // a date field held as text: its bytes as they are
        std::memset(p, 0, 7);
        std::memcpy(p, text, size < 7 ? size : 7);
        return;
    }
    size_t n = strnlen(text, size);
    if (static_cast<int>(n) > b->size) n = b->size;
    std::memcpy(p, text, n);
    std::memset(p + n, ' ', b->size - n);
}

void value_from_ora(const ora_bind_desc* b, void* field, uint16_t size, uint16_t type,
                    int row_offset) {
    const unsigned char* p = at(b, row_offset);
    bool number = fld_is_number(size);
    expr_stack.top = -1;
    if (b->indicator && *reinterpret_cast<const int16_t*>(reinterpret_cast<const unsigned char*>(
                            b->indicator) + row_offset) < 0) {
        double zero = 0;
        if (number)
            expr_push_double(&zero, FLD_STACK_NUMBER);
        else
            expr_push_native("", 0, type);
        expr_pop(field, size, type);
        return;
    }
    if (!number && b->type == ORA_DATE) {  // a date field held as text
        expr_push_native(p, 7, type);
        expr_pop(field, size, type);
        return;
    }
    switch (b->type) {
    case ORA_TEXT:
        if (number) {
            std::string s(reinterpret_cast<const char*>(p), b->size);
            double v = std::strtod(s.c_str(), nullptr);
            expr_push_double(&v, FLD_STACK_NUMBER);
        } else {
            expr_push_native(p, static_cast<uint16_t>(b->size), type);
        }
        break;
    case ORA_INTEGER: {
        // a whole number the binary field holds exactly goes straight in, as the pop stores it
        int64_t x;
        if (b->size == 2) {
            int16_t y;
            std::memcpy(&y, p, 2);
            x = y;
        } else {
            int32_t y;
            std::memcpy(&y, p, 4);
            x = y;
        }
        uint64_t m = x < 0 ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
        int digits = fld_integers(size);
        if (number && digits <= 18 && m < pow10_u64(digits) && (x >= 0 || fld_is_signed(size)) &&
            parts_to_binary(m, 0, x < 0, size, field))
            return;
        expr_push_native(p, b->size == 2 ? 0x2480 : 0x2500, 'N');
        break;
    }
    case ORA_NUMBER:
    case ORA_VARNUM: {
        unsigned char vn[24];
        if (b->type == ORA_NUMBER) {
            uint64_t m;
            int k;
            bool neg;
            if (number && number_parts(p, m, k, neg) && parts_to_binary(m, k, neg, size, field))
                return;
            number_to_varnum(p, vn);
            p = vn;
        }
        if (number && varnum_to_field(p, size, field)) return;
        double v = varnum_value(p);
        if (number) {  // what the pop would store
            double_to_fld(&v, size, field);
            return;
        }
        expr_push_double(&v, FLD_STACK_NUMBER);
        break;
    }
    case ORA_VARCHAR: {
        uint16_t len;
        std::memcpy(&len, p, 2);
        if (len > b->size - 2) len = static_cast<uint16_t>(b->size - 2);
        if (!number) {
            ora_varchar_to_text(p, b->size, field, size, type);
            return;
        }
        expr_push_native(p + 2, len, type);
        break;
    }
    case ORA_DATE: {
        int year = (p[0] % 100) * 100 + p[1] % 100;
        int month = p[2], day = p[3];
        int h = p[4] > 0 ? p[4] - 1 : 0, m = p[5] > 0 ? p[5] - 1 : 0, s = p[6] > 0 ? p[6] - 1 : 0;
        // a time of day alone carries no date
        uint32_t dn = month == 0 || day == 0 ? 0 : date_make(day, month, year);
        if (type == 'D') {
            uint16_t d16 = static_cast<uint16_t>(dn);
            expr_push_native(&d16, 0x2080, 'D');
        } else {
            int64_t secs = h * 3600 + m * 60 + s;
            if (dn > DAY_1970 - 1) secs += static_cast<int64_t>(dn - DAY_1970) * seconds_per_day;
            uint32_t s32 = static_cast<uint32_t>(secs);
            expr_push_native(&s32, 0x2100, type);
        }
        break;
    }
    default:
        expr_push_native(p, static_cast<uint16_t>(b->size), type);
        break;
    }
    expr_pop(field, size, type);
}
