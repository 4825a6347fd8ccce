// Least body until the real one lands: one value deep, binary and floating numbers and texts.
#include <cstring>

#include "foundation/bigendian.h"
#include "records/value_services.h"

namespace {
// One slot is the whole stack, so each push overwrites the last value. number tells whether value
// or the text and length pair counts. A text is held by address only, so its bytes must stay in
// place until expr_pop copies them.
struct {
    bool number;
    double value;
    const char* text;
    int length;
} top;

// Any kind bit marks a number, so a text length has to stay below 2048 (0x0800).
bool numeric(int size) { return (size & 0x7800) != 0; }
// Integer digits sit in bits 5 to 9 and decimals in bits 0 to 4: 0x2042 gives 2 + 2 = 4.
int digits(int size) { return ((size >> 5) & 31) + (size & 31); }
double ten(int n) {
    double t = 1;
    while (n-- > 0) t *= 10;
    return t;
}
}  // namespace

void expr_push(const void* address, int size, int type) {
    (void)type;
    if (numeric(size)) {
        top.number = true;
        num_unpack(address, size, &top.value);
    } else {
        top.number = false;
        top.text = static_cast<const char*>(address);
        top.length = size;
    }
}

// Here the address holds a native double whatever storage the size word describes, while expr_push
// decodes the stored form through num_unpack.
void expr_push_double(const void* address, int size) {
    if (numeric(size)) {
        top.number = true;
        memcpy(&top.value, address, sizeof top.value);
    } else {
        top.number = false;
        top.text = static_cast<const char*>(address);
        top.length = size;
    }
}

void expr_pop(void* destination, int size, int type) {
    auto* d = static_cast<unsigned char*>(destination);
    if (numeric(size)) {
        double v = top.value;
        if (size & 0x4000) {
            if (digits(size) <= 6) {
                float f = float(v);
                memcpy(d, &f, 4);
            } else {
                memcpy(d, &v, 8);
            }
            return;
        }
        double scaled = v * ten(size & 31);
        // The cast cuts toward zero, so the half is added away from zero: with one decimal, 1.25
        // is stored as 13 and -1.25 as -13.
        long long n = (long long)(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
        int D = digits(size);
        int len = D <= 4 ? 2 : D <= 8 ? 4 : D <= 13 ? 6 : 8;
        // Filling from the last byte puts the highest byte first, the order num_unpack reads.
        for (int i = len - 1; i >= 0; i--, n >>= 8) d[i] = static_cast<unsigned char>(n & 0xFF);
        return;
    }
    int n = top.length < size ? top.length : size;
    memcpy(d, top.text, n);
    if (type == 'S') {
        while (n > 0 && d[n - 1] == ' ') n--;
        memset(d + n, 0, size - n);
    } else {
        while (n > 0 && d[n - 1] == '\0') n--;
        memset(d + n, ' ', size - n);
    }
}

void num_unpack(const void* address, int size, double* out) {
    auto* p = static_cast<const unsigned char*>(address);
    if (size & 0x4000) {
        if (digits(size) <= 6) {
            float f;
            memcpy(&f, p, 4);
            *out = f;
        } else {
            memcpy(out, p, 8);
        }
        return;
    }
    if (size & 0x2000) {
        int D = digits(size);
        int len = D <= 4 ? 2 : D <= 8 ? 4 : D <= 13 ? 6 : 8;
        long long v = 0;
        for (int i = 0; i < len; i++) v = (v << 8) | p[i];
        bool sign = (size & 0x0400) || len == 8;
        // Two bytes FF FE read as 65534, less 65536 gives -2. Eight bytes already fill v, and a
        // shift by 64 would be undefined.
        if (sign && len < 8 && (p[0] & 0x80)) v -= 1LL << (8 * len);
        *out = double(v) / ten(size & 31);
        return;
    }
    *out = 0;
}
