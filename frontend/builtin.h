// The compiler's view of the built-in functions: one entry per keyword token of a function, with
// its built-in code and the kinds of its arguments. The result's type letter and size word are
// those of the code in the table of built-in codes (format/builtin_codes.h).
#pragma once

#include <cstdint>

// Argument kinds; a negative kind -k repeats kind k for every further argument.
enum : int16_t {
    ARG_NONE = 0,          // ends the list
    ARG_NUMBER = 1,
    ARG_TEXT = 2,
    ARG_VALUE = 3,         // any type; the result takes its type
    ARG_FIELD = 4,         // a field reference
    ARG_FIELD_TYPED = 5,   // a field reference whose type the result takes
    ARG_ARRAY = 6,         // an array field reference
    ARG_OBJECT = 8,
    ARG_REPORT = 9,        // a report, optional
};
constexpr int BUILTIN_ARGS = 7;

struct builtin_entry {
    int32_t token;     // keyword token (low 16 bits of its code); 0 ends the table
    uint16_t code;     // built-in code
    int16_t kinds[BUILTIN_ARGS];
};

extern const builtin_entry builtin_table[];
// The entry of "char", which shares its keyword with ascii_char.
extern const builtin_entry builtin_char_entry;
// The entry of str_concat and string_concat, which share their keyword with concat.
extern const builtin_entry builtin_string_concat_entry;

// The entry for a token (its low 16 bits compared), null when none.
const builtin_entry* builtin_find(int32_t token);
