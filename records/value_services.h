// Routines of the foundation's value layer that the record conversions call. Declared here
// until that layer publishes headers of its own.
#pragma once

#include <cstdint>

// Pushes a stored value (a number converted to a double, a text by address and length).
void expr_push(const void* address, int size_word, int type);
// Pushes the double at the address (numeric size word) or the text of that length.
void expr_push_double(const void* address, int size_word);
// Pops the only value into a field of the size word and type letter.
void expr_pop(void* destination, int size_word, int type);

// Stored number to double.
void num_unpack(const void* address, int size_word, double* out);

// Default form of a value of the type; the width written.
int fmt_by_type(char* out, const void* value, int size_word, int type, int text_length);
// When set, the next default-formatted number uses '.' as its decimal point.
extern int fmt_point_once;

// 0 and the value with a float size word carrying the digit counts, or -1.
int parse_number(const char* text, double* value, int* size_word);

// Day number of a date text, negative when invalid.
int32_t date_from_text(const char* text);
// Seconds since midnight, -1 syntax, -2 out of range.
int32_t time_parse(const char* text);
// Seconds since 1970 as an unsigned 32-bit value; -1 to -4 errors.
int32_t datetime_parse(const char* text);
