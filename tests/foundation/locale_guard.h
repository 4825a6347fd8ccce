// Restores the program-wide locale and formatting state after each test.
#pragma once

#include "foundation/locale.h"
#include "foundation/number.h"

#include <cstring>

// Must be declared before the first change to the state, since it saves what it finds then.
struct locale_guard {
    char chars[7];
    int16_t offset = year_offset;
    const char* months[12];
    // Saved along with the names, so that the flag and the table return together.
    bool months_set = month_names_set;
    locale_guard() {
        std::memcpy(chars, locale_chars, sizeof chars);
        std::memcpy(months, month_names, sizeof months);
    }
    ~locale_guard() {
        std::memcpy(locale_chars, chars, sizeof chars);
        std::memcpy(month_names, months, sizeof months);
        year_offset = offset;
        month_names_set = months_set;
        // Cleared whatever they were before, so no one-time setting reaches the next test.
        fmt_invalid_once = fmt_point_once = strict_numbers = parse_debit_sense = false;
    }
    locale_guard(const locale_guard&) = delete;
    locale_guard& operator=(const locale_guard&) = delete;
};
