// The 4GL reserved-word table: words, operators and built-in names with their 32-bit codes.
// The low 16 bits of a code are the token number (kw_token); the high 16 bits are class flags.
#pragma once

#include <cstdint>

#include "foundation/keyword_tokens.h"

struct keyword_entry {
    const char* name;
    int32_t code;
};

// keyword_count (in keyword_tokens.h) entries, then the sentinel (name "\x7f", code 0).
extern const keyword_entry keyword_table[keyword_count + 1];

// Class flags (high half of a code).
enum : int32_t {
    KWC_BLOCK = 0x40000000,      // SCREEN, MENU, PROCEDURE, API
    KWC_STATEMENT = 0x20000000,  // statement keyword
    KWC_CLAUSE = 0x10000000,     // clause keyword
    KWC_VALUE = 0x08000000,      // built-in function or named constant
    KWC_QUERY = 0x04000000,      // query clause
    KWC_CLASS2 = 0x02000000,     // read by statement compilers
    KWC_CLASS1 = 0x01000000,     // read by statement compilers
    KWC_SECTION = 0x00800000,    // section word
    KWC_REPORT = 0x00400000,     // report statement word
    KWC_REPORT_CLAUSE = 0x00200000,
    KWC_QUERY_FUNC = 0x00100000,  // query built-in function
    KWC_LIST_FORMAT = 0x00080000,
};

constexpr int keyword_token(int32_t code) { return code & 0xFFFF; }

// The code of a word (expected in lower case), 0 when it is no keyword. An underscore of a table
// name may be left out of the word, and a '-' inside the word is passed over.
int32_t keyword_lookup(const char* word);

// The first name in table order with the token number of `code` (low 16 bits), or null.
const char* keyword_name(int32_t code);

// The first name that does not sort above its predecessor, or null when the table is in order.
const char* keyword_table_check();

// Compares a word with a table name: negative, zero or positive.
int keyword_cmp(const char* word, const char* name);
