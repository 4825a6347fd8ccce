// The 16- and 32-bit words of the spooler's own shared records (the forms lock file and the
// spool-file status block), in the byte order of the machine that writes them.
#pragma once

#include <cstdint>
#include <cstring>

inline int16_t host_get16(const unsigned char* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline int32_t host_get32(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void host_put16(unsigned char* p, int v) {
    int16_t s = int16_t(v);
    std::memcpy(p, &s, 2);
}
inline void host_put32(unsigned char* p, int32_t v) { std::memcpy(p, &v, 4); }
