// Least body until the real one lands: a plain decimal number with an optional sign.
#include <cstdlib>

#include "records/value_services.h"

int parse_number(const char* text, double* value, int* size) {
    while (*text == ' ') text++;
    char* end;
    double v = strtod(text, &end);
    if (end == text) return -1;
    while (*end == ' ') end++;
    if (*end) return -1;
    *value = v;
    if (size) *size = 0x4000;
    return 0;
}
