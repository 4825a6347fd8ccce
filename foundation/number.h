// Numbers: the rounding rule shared by every conversion, powers of ten, digits of a value
// for formatting, and parsing of typed-in numbers.
#pragma once

#include <cmath>
#include <cstdint>

// When set, the next formatted number is shown as question marks; every formatting call
// clears it at its end.
extern bool fmt_invalid_once;
// When set, the next default-formatted number uses '.' as its decimal point; cleared at the
// end of every default formatting.
extern bool fmt_point_once;
// When set, a negative value formatted through an unsigned size word shows as question marks
// instead of without its sign.
extern bool strict_numbers;
// The sign sense of parse_number: clear, a trailing "CR" makes a number negative; set, "DR".
extern bool parse_debit_sense;

// Rounds a magnitude: adds 1 when the fraction is 0.49999998 or more, then drops the fraction.
// Below 2^53 the whole part is the conversion to an integer (no call of floor).
inline double round_magnitude(double magnitude) {
    double whole = magnitude > 0 && magnitude < 9007199254740992.0 ? double(int64_t(magnitude)) : std::floor(magnitude);
    return magnitude - whole >= 0.49999998 ? whole + 1 : whole;
}
// Rounded to a signed 32-bit integer (halves away from zero); 0 beyond 2147483647.
int32_t round_long(double value);
// The magnitude rounded to an unsigned 32-bit integer; 0 beyond 4294967295.
uint32_t round_ulong(double value);
// 10 to the power of |n|.
double ten_pow(int n);

// Writes integer digits + decimals digit characters of `value` scaled by the size word,
// right-aligned with leading '0's. Returns 1 for a negative value, 0 otherwise; -1 when
// fmt_invalid_once is set or the digits do not fit; -2 for a negative value in an unsigned
// size word under strict_numbers. The buffer is not terminated.
int num_to_digits(double value, uint16_t size, char* digits);

// Parses a typed number with the locale's currency, decimal point and thousands separator.
// 0 with the value and a float size word carrying the digit counts (and the signed bit for a
// negative value), or -1 for malformed text.
int parse_number(const char* text, double* value, uint16_t* size);

// Decimal digits of the value (no leading zeros) in a static buffer.
const char* ulong_text(uint32_t value);
