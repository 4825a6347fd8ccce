// Least body until the real ones land: binary integers and floats; other kinds read as 0.
#include "foundation/fld_to_double_pending.h"

#include <cstdint>
#include <cstring>

#include "screen/str_collate_cmp_pending.h"

void fld_to_double(const void* addr, int size, double* out) {
    auto b = static_cast<const unsigned char*>(addr);
    int digits = ((size >> 5) & 31) + (size & 31);
    double v = 0;
    if (size & 0x2000) {
        int len = digits <= 4 ? 2 : digits <= 8 ? 4 : digits <= 13 ? 6 : 8;
        uint64_t u = 0;
        for (int i = 0; i < len; ++i) u = (u << 8) | b[i];
        bool sign = (size & 0x0400) || len == 8;
        // Fills the bytes above the field with ones, so FF FE becomes -2 once read as int64_t.
        // Eight bytes need no filling, and a shift by 64 would be undefined.
        if (sign && (b[0] & 0x80) && len < 8) u |= ~uint64_t(0) << (len * 8);
        v = sign ? double(int64_t(u)) : double(u);
        for (int i = 0; i < (size & 31); ++i) v /= 10;
    } else if (size & 0x4000) {
        if (digits <= 6) {
            float f;
            std::memcpy(&f, b, 4);
            v = f;
        } else {
            std::memcpy(&v, b, 8);
        }
    }
    *out = v;
}

int value_compare(const void* left, const void* right, int left_size, int right_size) {
    // The left size word alone picks the class for both sides, so both addresses must hold doubles
    // or both must hold texts.
    if (left_size & 0x7800) {
        double d = *static_cast<const double*>(left) - *static_cast<const double*>(right);
        // The tolerance makes 0.1 + 0.2 equal to 0.3. A NaN difference fails both tests and also
        // gives 0.
        return d < -2e-8 ? -1 : d > 2e-8 ? 1 : 0;
    }
    int c = str_collate_cmp(static_cast<const char*>(left), static_cast<const char*>(right), left_size, right_size);
    return c < 0 ? -1 : c > 0;
}
