// Texts of entry fields: a value put into a field's fixed buffer (cut to its size) and a field's
// text without the blanks around it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

inline void put_field(char* field, size_t size, const std::string& value) {
    size_t n = std::min(value.size(), size - 1);
    std::memcpy(field, value.data(), n);
    field[n] = '\0';
}

template <size_t N>
void put_field(char (&field)[N], const std::string& value) {
    put_field(field, N, value);
}

inline std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}
