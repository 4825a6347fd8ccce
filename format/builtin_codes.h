// The built-in function codes of operation 13 (`builtin`, bytes 4-5): for every code its first
// 4GL spelling, the declared result type letter and the result size word. The one table of the
// codes: the compiler's front end takes its results from it, the engine dispatches on it.
#pragma once

#include <cstdint>

constexpr int BI_LAST = 202;  // codes run from 1 to 202

struct bi_entry {
    const char* name;  // first 4GL spelling; null: not a built-in code
    char result;       // declared result type letter (N A S D T J); 0: the argument's type
    uint16_t size;     // declared result size word; 0 with result 0
};
extern const bi_entry builtin_codes[BI_LAST + 1];

// The entry of a code, null when the code is not a built-in function.
inline const bi_entry* bi_code(int code) {
    return code >= 1 && code <= BI_LAST && builtin_codes[code].name ? &builtin_codes[code] : nullptr;
}

// Codes that other code names.
enum : int {
    BI_CHAR = 11,              // "char", compiled with the keyword of ascii_char
    BI_STRING_CONCAT = 85,     // str_concat, string_concat: compiled with the keyword of concat
    BI_PAGE_NO = 63,           // page_no: SET of PAGE-NUMBER reads it
    BI_SCREEN_MODE = 73,       // screen_mode: the select test of a generated help screen
    BI_DRILL_DOWN_LEVEL = 160, // drill_down_level: SET of DRILL-DOWN-LEVEL reads it
    BI_OLE_FIRST = 162,        // ole_call_method: the first automation code
    BI_OLE_LAST = 177,         // ole_terminate: the last
};
