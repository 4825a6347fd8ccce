// Least body until the real one lands: texts copied and padded, numbers right-aligned with
// their decimals, dates and times as plain numbers.
#include <cstdio>
#include <cstring>

#include "foundation/locale.h"
#include "records/value_services.h"

int fmt_point_once = 0;

int fmt_by_type(char* out, const void* value, int size, int type, int text_length) {
    if (type == 'A' || type == 'S' || !(size & 0x7800)) {
        auto* t = static_cast<const unsigned char*>(value);
        int n = text_length < size ? text_length : size;
        for (int i = 0; i < n; i++) out[i] = t[i] == 0 ? ' ' : t[i] < ' ' ? '?' : char(t[i]);
        for (int i = n; i < size; i++) out[i] = ' ';
        out[size] = '\0';
        return size;
    }
    double v;
    memcpy(&v, value, sizeof v);
    int dec = size & 31, ints = (size >> 5) & 31;
    int width = ints + (dec ? dec + 1 : 0) + ((size & 0x0400) ? 1 : 0);
    int n = snprintf(out, 64, "%*.*f", width, dec, v);
    char point = fmt_point_once ? '.' : locale_chars[1];
    fmt_point_once = 0;
    if (char* p = strchr(out, '.')) *p = point;
    return n;
}
