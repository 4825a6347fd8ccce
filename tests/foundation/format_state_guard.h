// Restores the program-wide locale and formatting state after each test.
#pragma once

#include "foundation/locale.h"
#include "foundation/number.h"

#include <cstring>

// Saves on construction and restores on destruction, so it has to be created before the test
// changes anything.
struct format_state_guard {
    char chars[7];
    int16_t offset = year_offset;
    const char* months[12];
    format_state_guard() {
        std::memcpy(chars, locale_chars, sizeof chars);
        // Copies the pointers, not the texts of the names.
        std::memcpy(months, month_names, sizeof months);
    }
    ~format_state_guard() {
        std::memcpy(locale_chars, chars, sizeof chars);
        std::memcpy(month_names, months, sizeof months);
        year_offset = offset;
        // These flags are cleared, not put back to earlier values.
        fmt_invalid_once = fmt_point_once = strict_numbers = parse_debit_sense = false;
    }
    format_state_guard(const format_state_guard&) = delete;
    format_state_guard& operator=(const format_state_guard&) = delete;
};
