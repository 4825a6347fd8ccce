// Bytes shown as lower-case hexadecimal digits, two a byte, for comparisons with expected bytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

inline std::string hex_text(const unsigned char* p, size_t n) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}
inline std::string hex_text(const std::string& bytes) {
    return hex_text(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
