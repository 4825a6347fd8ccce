#include "foundation/memory.h"

#include <cstdlib>
#include <cstring>

char codepage_mode = 'S';

void* zmalloc(size_t n) { return std::calloc(n ? n : 1, 1); }

void* mem_dup(const void* p, size_t n) {
    void* q = zmalloc(n);
    if (q && n) std::memcpy(q, p, n);
    return q;
}

char* str_dup(const char* s) { return static_cast<char*>(mem_dup(s, std::strlen(s) + 1)); }

int byte_cmp(const void* a, const void* b, size_t n) {
    auto x = static_cast<const unsigned char*>(a), y = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] - y[i];
    return 0;
}

void byte_copy(const void* src, void* dst, size_t n) {
    auto s = static_cast<const unsigned char*>(src);
    auto d = static_cast<unsigned char*>(dst);
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
}

void byte_zero(void* buf, size_t n) {
    if (n) std::memset(buf, 0, n);
}

void byte_fill(void* buf, int c, size_t n) {
    if (n) std::memset(buf, c, n);
}

void str_cat_limit(char* dst, const char* src, size_t limit) {
    size_t len = std::strlen(dst);
    while (*src && len < limit) dst[len++] = *src++;
    if (!*src) dst[len] = '\0';
}

template <char from, char to>
static bool convert(char* s) {
    bool changed = false;
    for (; *s; ++s) {
        if (codepage_mode == 'D' && static_cast<unsigned char>(*s) >= 0x80) {
            if (!s[1]) break;
            ++s;  // leave the second byte of a two-byte character alone
            continue;
        }
        if (*s >= from && *s <= from + 25) {
            *s = static_cast<char>(*s - from + to);
            changed = true;
        }
    }
    return changed;
}

bool str_lower(char* s) { return convert<'A', 'a'>(s); }
bool str_upper(char* s) { return convert<'a', 'A'>(s); }

int is_float_fmt(uint16_t w) { return !(w & 0x2000) && (w & 0x4000) ? 1 : 0; }
