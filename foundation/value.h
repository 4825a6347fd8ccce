// Stored values: the 16-bit size word that describes every field, variable and stack entry,
// the storage forms it selects, and the conversions between stored numbers and doubles.
#pragma once

#include <cstdint>

// Size word bits. A word with any of the storage-kind bits describes a number; one with none
// of them describes text and is its length in bytes (0-2047).
constexpr uint16_t FLD_DECIMALS = 0x001F;  // digits after the decimal point
constexpr uint16_t FLD_INTEGERS = 0x03E0;  // digits before the decimal point
constexpr uint16_t FLD_SIGNED = 0x0400;
constexpr uint16_t FLD_DECIMAL = 0x0800;   // base-100 decimal
constexpr uint16_t FLD_ZONED = 0x1000;     // one ASCII digit per position
constexpr uint16_t FLD_BINARY = 0x2000;    // big-endian integer of 2, 4, 6 or 8 bytes
constexpr uint16_t FLD_FLOAT = 0x4000;     // IEEE single or double, processor order
constexpr uint16_t FLD_NUMBER = 0x7800;    // any storage kind
constexpr uint16_t FLD_STACK_NUMBER = 0x4000;  // a number on the expression stack (a double)

inline bool fld_is_number(uint16_t size) { return (size & FLD_NUMBER) != 0; }
inline int fld_decimals(uint16_t size) { return size & FLD_DECIMALS; }
inline int fld_integers(uint16_t size) { return (size & FLD_INTEGERS) >> 5; }
inline bool fld_is_signed(uint16_t size) { return (size & FLD_SIGNED) != 0; }
// A numeric size word of the given kind and digit counts.
constexpr uint16_t fld_number_size(uint16_t kind, int integers, int decimals, bool is_signed) {
    return static_cast<uint16_t>(kind | (integers & 0x1F) << 5 | (decimals & 0x1F) |
                                 (is_signed ? FLD_SIGNED : 0));
}
// The size words of the numbers the language makes itself: a number of one digit (the truth
// values, yes-or-no results, a field of unknown size), one of four digits (numeric constants, day
// numbers, most built-ins' results) and one of eight (times of day, date-times, counts), all held
// as floats.
constexpr uint16_t FLD_ONE_DIGIT = fld_number_size(FLD_FLOAT, 1, 0, false);
constexpr uint16_t FLD_SHORT_NUMBER = fld_number_size(FLD_FLOAT, 4, 0, false);
constexpr uint16_t FLD_LONG_NUMBER = fld_number_size(FLD_FLOAT, 8, 0, false);
static_assert(FLD_ONE_DIGIT == 0x4020 && FLD_SHORT_NUMBER == 0x4080 && FLD_LONG_NUMBER == 0x4100,
              "the stored size words");

// Byte length of a stored value of this size word.
int fld_size_bytes(uint16_t size);

// Stored number to double (binary integers big-endian). num_unpack is the same.
void fld_to_double(const void* stored, uint16_t size, double* out);
void num_unpack(const void* stored, uint16_t size, double* out);
// Host-order number (binary integers in the processor's order) to double.
void native_to_double(const void* host, uint16_t size, double* out);

// Double to stored number. Never fails: a value too wide for a binary field keeps its low-order
// bytes, zoned digits that do not fit are dropped from the left, a base-100 value with too many
// integer digits is stored as zero, an unsigned field stores the magnitude. num_pack is the same.
void double_to_fld(const double* value, uint16_t size, void* stored);
void num_pack(const double* value, uint16_t size, void* stored);
// Double to host-order number.
void double_to_native(const double* value, uint16_t size, void* host);

// Store the highest or lowest value of the size word and type letter (key range limits):
// numbers of all nines (binary fields at least 4 digits, at most 18), 65535 for 'D',
// 4294967295 for 'J', 'L' and 'T'; the lowest is the negated highest when signed, else 0;
// text is filled with 0xFF or 0x00 bytes.
void fld_high_value(void* stored, uint16_t size, uint16_t type);
void fld_low_value(void* stored, uint16_t size, uint16_t type);
