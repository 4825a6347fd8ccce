// Capability files: the printers file "lib/printers" and the printer-type file "lib/printcap".
// One entry per line group: names separated by '|' before the first ',', then capabilities
// name=value (string), name#digits (number) or a bare name (flag), continued on lines that
// begin with a blank or tab.
#pragma once

#include <cstdint>

enum : int16_t {
    CAP_ESCAPE = 0,   // text with backslash escapes decoded
    CAP_NUMBER = 1,   // 16-bit value after '#'
    CAP_FLAG = 2,     // 1 when present
    CAP_LITERAL = 4,  // text taken as it stands
};

struct cap_def {
    const char* name;
    void* slot;  // char** for strings, int16_t* for numbers and flags
    int16_t kind;
};

// Finds the entry of that name in the file (relative to the shared root) and fills the table;
// 0, or -1 after a message when the file cannot be opened or has no such entry.
int cap_find_entry(const char* wanted, const char* file, const cap_def* table, int rows, const char* label);
// Numbers and flags to 0, strings to none (freed first when release is set).
void cap_reset(const cap_def* table, int rows, bool release);
// Expands a parameterised escape string into buf (NUL-terminated, at most size - 1 bytes).
// Returns buf. The number of bytes written, NUL bytes included, goes to *out_len when given.
char* cap_expand(char* buf, int size, const char* str, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0,
                 int p5 = 0, int p6 = 0, int p7 = 0, int p8 = 0, int p9 = 0, int* out_len = nullptr);
