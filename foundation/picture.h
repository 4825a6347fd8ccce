// Pictures: format strings attached to fields and DISPLAY items, compiled once into a compact
// form and a size word, and the formatting of values through them or in their type's default
// form. No output buffer is terminated: callers use the returned length.
#pragma once

#include <cstdint>

// Left by picture_compile: the compiled picture (at most 49 characters and a NUL), its size
// word, its display width in characters, and whether it used "dr" rather than "cr".
extern char picture_code[50];
extern uint16_t picture_size;
extern int picture_width;
extern bool debit_picture;

// Compiles a source picture. 0 for a pure digit picture or a text picture, 1 for an edited
// numeric, date or time picture, -1 for an invalid picture (the results are then unusable).
int picture_compile(const char* source);

// Display width of a compiled picture ("CR"/"DR" take two positions).
int picture_code_width(const char* code);

// Formats the number at `value` through a compiled picture and size word; date and time
// pictures go to fmt_date_picture with the type letter. Returns the characters written.
int fmt_typed(char* out, const double* value, uint16_t size, const char* code, uint16_t type);
int fmt_numeric(char* out, const double* value, uint16_t size, const char* code);

// Default form of a value of the type letter: `value` is a double for numbers, dates and
// times, the text itself for 'A' and 'S' (text_length bytes of it). Returns the width.
int fmt_by_type(char* out, const void* value, uint16_t size, uint16_t type, int text_length);

// Default form of a stored value: numbers are converted with fld_to_double first.
int fmt_field(char* out, const void* stored, uint16_t size, uint16_t type);
