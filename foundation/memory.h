// Allocation, byte and string helpers used throughout the system.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// 'S' single-byte text (the default) or 'D' double-byte (a byte of 0x80 or above starts a
// two-byte character).
extern char codepage_mode;

void* zmalloc(size_t n);                     // zero-filled memory, or null when exhausted
void* mem_dup(const void* p, size_t n);      // zero-filled copy, or null
char* str_dup(const char* s);                // copy of a NUL-terminated text, or null

// Difference of the first differing bytes taken as unsigned, 0 when equal.
int byte_cmp(const void* a, const void* b, size_t n);
void byte_copy(const void* src, void* dst, size_t n);  // from the first byte to the last
void byte_zero(void* buf, size_t n);
void byte_fill(void* buf, int c, size_t n);

// Appends src so that dst holds at most `limit` characters in all. When src is cut the result is
// not terminated (the caller terminates it).
void str_cat_limit(char* dst, const char* src, size_t limit);

// A-Z to a-z (a-z to A-Z) in place, leaving both bytes of a two-byte character alone in
// double-byte mode; true when anything changed.
bool str_lower(char* s);
bool str_upper(char* s);

// Non-zero when the size word has the floating storage kind.
int is_float_fmt(uint16_t size_word);

// Formats the arguments that follow the parameter fmt of the enclosing variadic function into
// the character array buffer, cut to its size.
#define TVX_FORMAT_ARGS(buffer, fmt)                                \
    do {                                                            \
        va_list tvx_format_args_;                                   \
        va_start(tvx_format_args_, fmt);                            \
        std::vsnprintf(buffer, sizeof buffer, fmt, tvx_format_args_); \
        va_end(tvx_format_args_);                                   \
    } while (0)
