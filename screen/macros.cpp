#include "screen/macros.h"

#include "screen/shell.h"

#include <cctype>
#include <cstdlib>

std::deque<kbd_macro> macro_list;
std::vector<int16_t> macro_capture_buf;

namespace {
const char* const prefixes[] = {"macro_f", "macro_sf", "macro_cf", "macro_csf"};
}

kbd_macro* macro_find(int key, int modifier) {
    for (kbd_macro& m : macro_list)
        if (m.key == key && m.modifier == modifier) return m.keys.empty() ? nullptr : &m;
    return nullptr;
}

kbd_macro& macro_define(int key, int modifier, const std::vector<int16_t>& codes) {
    kbd_macro* found = nullptr;
    for (kbd_macro& m : macro_list)
        if (m.key == key && m.modifier == modifier) {
            found = &m;
            break;
        }
    if (!found) {
        macro_list.push_front(kbd_macro{key, modifier, {}});
        found = &macro_list.front();
    }
    found->keys = codes;
    macro_recount();
    return *found;
}

void macro_recount() {
    int n = 0;
    for (const kbd_macro& m : macro_list)
        if (!m.keys.empty()) ++n;
    macro_count = n;
}

void macro_reset() {
    macro_list.clear();
    macro_capture_buf.clear();
    macro_capturing = 0;
    macro_count = 0;
}

std::string macro_value_name(int key, int modifier) {
    return std::string(prefixes[modifier & 3]) + std::to_string(key - 111);
}

std::string macro_value_text(const std::vector<int16_t>& codes) {
    std::string t;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i) t += ',';
        t += std::to_string(codes[i]);
    }
    return t;
}

bool macro_load_value(const std::string& name, const std::string& text) {
    size_t digits = 0;
    while (digits < name.size() && !std::isdigit((unsigned char)name[digits])) ++digits;
    std::string prefix = name.substr(0, digits);
    int modifier = -1;
    for (int i = 0; i < 4; ++i)
        if (prefix == prefixes[i]) modifier = i;
    if (modifier < 0 || digits == name.size()) return false;
    size_t end = digits;
    while (end < name.size() && std::isdigit((unsigned char)name[end])) ++end;
    if (end != name.size() || end - digits > 2) return false;
    int n = std::atoi(name.c_str() + digits);
    if (n < 1 || n > 16) return false;
    std::vector<int16_t> codes;
    size_t at = 0;
    while (at <= text.size() && codes.size() < size_t(MACRO_MAX_KEYS)) {
        size_t comma = text.find(',', at);
        std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!item.empty()) codes.push_back(int16_t(std::atoi(item.c_str())));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    macro_list.push_front(kbd_macro{111 + n, modifier, std::move(codes)});
    macro_recount();
    return true;
}
