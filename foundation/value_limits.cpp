// Highest and lowest values of a size word, used to fill keys for ranges.
#include "foundation/number.h"
#include "foundation/value.h"

#include <cstring>

namespace {

// For 5 integers and 2 decimals this is (10^7 - 1) / 100 = 99999.99. The types tested first return
// the limits of 16 and 32 unsigned bits whatever the digits are.
double highest_number(uint16_t size, uint16_t type) {
    if (type == 'D') return 65535;
    if (type == 'J' || type == 'L' || type == 'T') return 4294967295.0;
    int digits = fld_integers(size) + fld_decimals(size);
    // Up to 4 digits share the two-byte form, so shorter binary fields range to 9999.
    if ((size & FLD_BINARY) && digits <= 3) digits = 4;
    if (digits > 18) digits = 18;
    return (ten_pow(digits) - 1) / ten_pow(fld_decimals(size));
}

}  // namespace

void fld_high_value(void* stored, uint16_t size, uint16_t type) {
    if (!fld_is_number(size)) {
        std::memset(stored, 0xFF, size);
        return;
    }
    double v = highest_number(size, type);
    double_to_fld(&v, size, stored);
}

void fld_low_value(void* stored, uint16_t size, uint16_t type) {
    if (!fld_is_number(size)) {
        std::memset(stored, 0x00, size);
        return;
    }
    // The lowest signed value mirrors the highest; unsigned fields start at 0.
    double v = fld_is_signed(size) ? -highest_number(size, type) : 0.0;
    double_to_fld(&v, size, stored);
}
