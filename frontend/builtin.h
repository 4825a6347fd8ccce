// The built-in function table of the compiler: one entry per keyword token of a function, with
// the code the engine dispatches on, the result's size word and type letter, and the kinds of
// its arguments.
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
    uint16_t size;     // result size word; overwritten per call when the result follows an argument
    uint16_t letter;   // result type letter; 0 = the argument's
    int16_t kinds[BUILTIN_ARGS];
};

extern builtin_entry builtin_table[];
// The entry of "char", which shares its keyword with ascii_char.
extern builtin_entry builtin_char_entry;

// The entry for a token (its low 16 bits compared), null when none.
builtin_entry* builtin_find(int32_t token);
