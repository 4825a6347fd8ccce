// The language's token codes besides the keyword codes, and the bits of a lexer's flag word that
// mark a token pushed back or ask for a raw word: shared by the compiler's lexer and the tools'
// own scanners of the language.
#pragma once

#include <cstdint>

// Token codes other than keyword codes.
enum : int32_t {
    TOK_NAME = 0,       // any other word
    TOK_ALPHA = 1,      // alpha literal: text without quotes, size word = length
    TOK_NUMBER = 2,     // numeric literal: value and size word
    TOK_DATE = 3,       // date literal: value = day number, size word FLD_SHORT_NUMBER
    TOK_TIME = 4,       // time literal: value = seconds since midnight, size word FLD_LONG_NUMBER
    TOK_RAW = 5,        // raw word (on request)
    TOK_EOF = 0x7FFFFFFF,  // end of file: text "[EOF]", line 0; every class bit set
};

// Bits of the flag word.
constexpr uint32_t LEX_PUSHBACK = 0x80000000u;   // next gettok returns the current token again
constexpr uint32_t LEX_TRANSLATE = 0x10000u;     // the alpha literal was marked "translate"
constexpr uint32_t LEX_CODE_MASK = 0x7FFFFFFFu;  // code of the last token returned
constexpr uint32_t LEX_RAW_REQUEST = 5;          // stored by a caller: read the next word raw
