// Inverted values of descending key parts, extreme values, and equality of values.
#include "files/ora_types.h"
#include "foundation/value.h"
#include "platform/db/varnum.h"

#include <cstring>

namespace {

// The VARNUM of the negated number, in place (zero stays zero).
void negate_varnum(unsigned char* p) {
    int len = p[0];
    if (len < 1 || p[1] == 0x80) return;
    bool pos = (p[1] & 0x80) != 0;
    p[1] = static_cast<unsigned char>(255 - p[1]);
    if (pos) {
        for (int i = 2; i <= len; ++i) p[i] = static_cast<unsigned char>(102 - p[i]);
        if (len < 21) p[++len] = 102;
    } else {
        int i = 2;
        for (; i <= len && p[i] != 102; ++i) p[i] = static_cast<unsigned char>(102 - p[i]);
        len = i - 1;
    }
    p[0] = static_cast<unsigned char>(len);
}

void invert_varchar(unsigned char* p, int n) {
    uint16_t len;
    std::memcpy(&len, p, 2);
    if (len > n) len = static_cast<uint16_t>(n);
    for (int i = 0; i < len; ++i) {
        int c = p[2 + i] < 32 ? 32 : p[2 + i];
        p[2 + i] = static_cast<unsigned char>((31 - c) & 0xFF);
    }
    std::memset(p + 2 + len, 255, n - len);
    uint16_t full = static_cast<uint16_t>(n);
    std::memcpy(p, &full, 2);
}

void invert_date(unsigned char* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    v = static_cast<int16_t>(-v);
    std::memcpy(p, &v, 2);
    p[2] = static_cast<unsigned char>(12 - p[2]);
    p[3] = static_cast<unsigned char>(31 - p[3]);
    p[4] = static_cast<unsigned char>(24 - p[4]);
    p[5] = static_cast<unsigned char>(60 - p[5]);
    p[6] = static_cast<unsigned char>(60 - p[6]);
}

void invert(unsigned char* p, int type, int size) {
    switch (type) {
    case ORA_INTEGER:
        if (size == 2) {
            int16_t v;
            std::memcpy(&v, p, 2);
            v = static_cast<int16_t>(-v);
            std::memcpy(p, &v, 2);
        } else {
            int32_t v;
            std::memcpy(&v, p, 4);
            v = static_cast<int32_t>(0u - static_cast<uint32_t>(v));
            std::memcpy(p, &v, 4);
        }
        break;
    case ORA_VARNUM: negate_varnum(p); break;
    case ORA_NUMBER: {
        unsigned char vn[24];
        number_to_varnum(p, vn);
        negate_varnum(vn);
        number_put_varnum(p, vn);
        break;
    }
    case ORA_VARCHAR: invert_varchar(p, size - 2); break;
    case ORA_DATE: invert_date(p); break;
    default: break;
    }
}

}  // namespace

void value_invert(const ora_bind_desc* b, uint16_t, int row_offset) {
    invert(static_cast<unsigned char*>(b->data) + row_offset, b->type, b->size);
}

void value_extreme(const ora_bind_desc* b, uint16_t size, int lowest, void* buffer) {
    unsigned char* p = static_cast<unsigned char*>(buffer);
    switch (b->type) {
    case ORA_INTEGER:
        if (b->size == 2) {
            int16_t v = lowest ? INT16_MIN : INT16_MAX;
            std::memcpy(p, &v, 2);
        } else {
            int32_t v = lowest ? INT32_MIN : INT32_MAX;
            std::memcpy(p, &v, 4);
        }
        return;
    case ORA_NUMBER: {
        ora_bind_desc v = *b;
        v.type = ORA_VARNUM;
        unsigned char vn[24];
        value_extreme(&v, size, lowest, vn);
        number_put_varnum(p, vn);
        return;
    }
    case ORA_VARNUM: {
        int digits = fld_integers(size), decimals = fld_decimals(size);
        int k = (digits + 2) / 2 + (decimals + 1) / 2;
        if (k > 19) k = 19;
        p[0] = static_cast<unsigned char>(k + 2);
        p[1] = static_cast<unsigned char>(62 - digits / 2);
        std::memset(p + 2, 1, k);
        p[2 + k] = 102;
        if (!lowest) negate_varnum(p);
        return;
    }
    case ORA_VARCHAR: {
        uint16_t one = 1;
        std::memcpy(p, &one, 2);
        p[2] = ' ';
        if (!lowest) invert_varchar(p, b->size - 2);
        return;
    }
    case ORA_DATE:
        if (!b->inverted) {
            // the first and last dates the database holds: no date at midnight, 9999-12-31
            // 23:59:59 (their texts sort as they do)
            const unsigned char first[7] = {100, 100, 0, 0, 1, 1, 1},
                                last[7] = {199, 199, 12, 31, 24, 60, 60};
            std::memcpy(p, lowest ? first : last, 7);
            return;
        }
        std::memset(p, 0, 7);
        if (!lowest) {
            int16_t v = 0x7FFF;
            std::memcpy(p, &v, 2);
            p[2] = 12;
            p[3] = 31;
            p[4] = 24;
            p[5] = 60;
            p[6] = 60;
        }
        return;
    default:
        std::memset(p, lowest ? ' ' : 0xFF, b->size);
        return;
    }
}

int ora_value_equal(const void* a, const void* b, int size, int type) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    if (type == ORA_VARCHAR) {
        uint16_t la, lb;
        std::memcpy(&la, x, 2);
        std::memcpy(&lb, y, 2);
        int n = la < lb ? la : lb;
        if (std::memcmp(x + 2, y + 2, n) != 0) return 1;
        const unsigned char* rest = la > lb ? x + 2 : y + 2;
        int restlen = la > lb ? la : lb;
        for (int i = n; i < restlen; ++i)
            if (rest[i] != ' ') return 1;
        return 0;
    }
    if (type == ORA_NUMBER) {
        unsigned char vx[24], vy[24];
        number_to_varnum(x, vx);
        number_to_varnum(y, vy);
        return ora_value_equal(vx, vy, 22, ORA_VARNUM);
    }
    if (type == ORA_VARNUM) return x[0] == y[0] && std::memcmp(x, y, x[0] + 1) == 0 ? 0 : 1;
    return std::memcmp(x, y, size) == 0 ? 0 : 1;
}
