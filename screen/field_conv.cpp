// Field conversion through the expression stack, and field blanking.
#include "screen/field_conv.h"
#include "foundation/expr_stack.h"
#include "foundation/value.h"

#include <cstring>

void fld_convert(const void* source, uint16_t source_size, uint16_t source_type, void* destination,
                 uint16_t destination_size, uint16_t destination_type) {
    expr_stack.top = -1;
    expr_push(source, source_size, source_type);
    expr_pop(destination, destination_size, destination_type);
}

int fld_blank(void* field, uint16_t size, uint16_t type, int occurs) {
    const int n = fld_size_bytes(size);
    if (occurs <= 0) occurs = 1;
    auto p = static_cast<unsigned char*>(field);
    for (int i = 0; i < occurs; ++i, p += n) {
        switch (type) {
        case 'A': std::memset(p, ' ', n); break;
        case 'Z': std::memset(p, '0', n); break;
        case 'F':
            if (n == 4) {
                float f = 0;
                std::memcpy(p, &f, 4);
            } else {
                double d = 0;
                std::memcpy(p, &d, n < 8 ? n : 8);
            }
            break;
        default: std::memset(p, 0, n); break;
        }
    }
    return type == 'A' || type == 'F' || type == 'Z' ? 1 : 0;
}
