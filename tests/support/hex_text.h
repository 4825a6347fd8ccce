// Bytes shown as lower-case hexadecimal digits, two a byte, for comparisons with expected bytes.
#pragma once

#include <cstddef>
#include <string>

inline std::string hex_text(const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}
inline std::string hex_text(const std::string& bytes) {
    return hex_text(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
