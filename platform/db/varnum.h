// Oracle NUMBER and VARNUM forms to and from decimal texts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Decimal text ("-12.35", "0", "1e5" not accepted) to VARNUM (length byte first, at most 22
// bytes). False for a text that is not a plain decimal number.
bool varnum_from_decimal(std::string_view text, unsigned char* out);

// VARNUM to a plain decimal text ("-12.35"); "0" for zero.
std::string varnum_to_decimal(const unsigned char* varnum);

// Direct conversions that give the same bytes and values as the decimal texts would, without
// making the text. Each answers false where it cannot be sure of that (the caller then goes
// through the text).

// Decimal digits of m (1 for 0).
int decimal_digits(uint64_t m);
// 10^0 to 10^19.
inline constexpr uint64_t powers_of_ten[20] = {
    1ULL, 10ULL, 100ULL, 1000ULL,
    10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
    100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL,
    1000000000000ULL, 10000000000000ULL, 100000000000000ULL, 1000000000000000ULL,
    10000000000000000ULL, 100000000000000000ULL, 1000000000000000000ULL, 10000000000000000000ULL};
// 10^n for n from 0 to 19.
inline uint64_t pow10_u64(int n) { return powers_of_ten[n]; }

// m x 10^shift as a binary field holds it (two's complement when negative and the field is
// signed) into u, where shift is 0 to 15 and the product stays below 2^50; false otherwise.
inline bool scaled_binary(uint64_t m, int shift, bool negative, bool is_signed, uint64_t& u) {
    // 2^50 / 10^shift
    static constexpr uint64_t limits[16] = {
        1125899906842624ULL, 112589990684262ULL, 11258999068426ULL, 1125899906842ULL,
        112589990684ULL,     11258999068ULL,     1125899906ULL,     112589990ULL,
        11258999ULL,         1125899ULL,         112589ULL,         11258ULL,
        1125ULL,             112ULL,             11ULL,             1ULL};
    if (shift < 0 || shift > 15 || m >= limits[shift]) return false;
    u = m * powers_of_ten[shift];
    if (negative && u && is_signed) u = ~u + 1;
    return true;
}

// +-u x 10^-scale (scale from 0 to 40) to VARNUM.
bool varnum_from_scaled(uint64_t u, int scale, bool negative, unsigned char* out);
// An integer to VARNUM (always succeeds).
void varnum_from_int(int64_t v, unsigned char* out);
// VARNUM to +-m x 10^exp10 with m free of trailing zeros (zero: m = 0, exp10 = 0), as long as
// the number's digits fit 19 decimal digits and every byte is a plain digit.
bool varnum_split(const unsigned char* varnum, uint64_t& m, int& exp10, bool& negative);
// VARNUM to the double strtod gives for its decimal text, where that is exactly computable.
bool varnum_to_double(const unsigned char* varnum, double& out);
// A plain decimal text of at most 19 significant digits and 40 decimals to VARNUM, giving the
// bytes varnum_from_decimal gives; false for any other text.
bool varnum_from_short_decimal(std::string_view text, unsigned char* out);
// d as printf's "%.15g" prints it, into VARNUM, when that text has no exponent (as
// db_real_text then gives it).
bool varnum_from_real15(double d, unsigned char* out);
// The decimal varnum_from_real15 makes of d as m x 10^-scale (m without the sign), where it
// makes it without the text.
bool real15_scaled(double d, uint64_t& m, int& scale);
// real15_scaled's decimal of d at a given scale (0 to 15) without its search: when the integer
// u nearest to d x 10^scale is below 10^15 and its quotient by 10^scale (one rounding of two
// exact operands) is d again, d is the double nearest to u x 10^-scale, and so u x 10^-scale is
// the one decimal of at most 15 digits whose nearest double d is: the one varnum_from_real15
// makes (real15_scaled's where it finds one, with fewer decimals when u ends in zeros); false
// leaves the answer to real15_scaled. m is without the sign.
inline bool real15_at_scale(double d, int scale, uint64_t& m) {
    static constexpr double tens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    double a = d < 0 ? -d : d;
    double t = a * tens[scale];
    // (from 0.0001 up "%.15g" uses no exponent; a NaN fails every comparison)
    if (!(a >= 1e-4 && t < 1e15)) return false;
    uint64_t u = static_cast<uint64_t>(t + 0.5);  // (0.29 x 100 is 28.999999999999996)
    if (u >= 1000000000000000ULL || static_cast<double>(u) / tens[scale] != a) return false;
    m = u;
    return true;
}
// m x 10^exp10 with m's trailing zeros moved into exp10 (zero as 0 x 10^0), as
// varnum_parts_bytes takes it.
inline void strip_trailing_zeros(uint64_t& m, int& exp10) {
    if (m == 0) {
        exp10 = 0;
        return;
    }
    while (m % 10 == 0) {
        m /= 10;
        ++exp10;
    }
}
// The bytes (length byte included) the VARNUM of +-m x 10^exp10 takes, m free of trailing
// zeros (0 for zero).
int varnum_parts_bytes(uint64_t m, int exp10, bool negative);

// The number form of DBT_NUMBER values: a number as the parts varnum_split gives, so that a
// reader need not take the VARNUM's bytes apart; a number without such parts keeps its VARNUM.
// Byte 0 is 1 for parts (byte 1 the sign, byte 2 exp10, bytes 4 to 11 m in processor order),
// 0 for a VARNUM from byte 1. A define of DBT_NUMBER of size NUMBER_FORM_BYTES + n takes the
// numbers a DBT_VARNUM define of size n takes.
constexpr int NUMBER_FORM_BYTES = 12;
void number_put_parts(unsigned char* p, uint64_t m, int exp10, bool negative);
// The form of a VARNUM: its parts where they give its bytes back, else the VARNUM.
void number_put_varnum(unsigned char* p, const unsigned char* varnum);
// The parts of a number form; false for a held VARNUM.
inline bool number_parts(const unsigned char* p, uint64_t& m, int& exp10, bool& negative) {
    if (p[0] != 1) return false;
    negative = p[1] != 0;
    exp10 = static_cast<int8_t>(p[2]);
    std::memcpy(&m, p + 4, 8);
    return true;
}
// The VARNUM of a number form.
void number_to_varnum(const unsigned char* p, unsigned char* varnum);
