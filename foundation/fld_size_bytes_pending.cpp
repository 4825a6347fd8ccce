// Least body until the real one lands.
#include "files/lib_services.h"

int fld_size_bytes(int size) {
    size &= 0xFFFF;
    int digits = ((size >> 5) & 31) + (size & 31);
    if (size & 0x2000) return digits <= 4 ? 2 : digits <= 8 ? 4 : digits <= 13 ? 6 : 8;
    if (size & 0x4000) return digits <= 6 ? 4 : 8;
    if (size & 0x1000) return digits;
    // Integer and decimal digits round up to whole bytes separately: 5 and 2 digits take 3 + 1 + 1
    // = 5 bytes.
    if (size & 0x0800) return (((size >> 5) & 31) + 1) / 2 + ((size & 31) + 1) / 2 + 1;
    return size;
}
