// The source reader and lexer: gettok returns the next token as a 32-bit code and leaves its
// text, value and size word in the lexer's state. Statement keywords are sticky: once read, every
// further gettok returns them again until the statement dispatcher clears the flag word.
#pragma once

#include <cstdint>

#include "foundation/value.h"
#include "frontend/tokens.h"

constexpr int LEX_TEXT_SIZE = 512;   // token text: 511 characters and a NUL
constexpr int LEX_LINE_SIZE = 513;   // characters of a source line kept
constexpr int LEX_FILE_SIZE = 260;   // file name: 259 characters and a NUL

// A line reader returns the next line (NUL-terminated, may end in a newline), null at the end
// of the input, or LEX_LEVEL_END when this level's input is exhausted (gettok then pops back).
using line_reader = const char* (*)();
inline const char* const LEX_LEVEL_END = reinterpret_cast<const char*>(-1);

// Lexer state (process-wide).
extern uint32_t lex_flags;               // flag word
extern int32_t lex_token;                // code of the current token
extern char lex_text[LEX_TEXT_SIZE];     // token text
extern char lex_prev_text[LEX_TEXT_SIZE];  // text of the previous token (for diagnostics)
extern double lex_value;                 // value of a numeric, date or time literal
extern uint16_t lex_size;                // size word of a literal
extern int lex_line;                     // current line number (16-bit in stored forms)
extern int lex_prev_line;                // line of the previous token
extern char lex_file[LEX_FILE_SIZE];     // current file name (line markers change it)
extern const char* lex_pos;              // read position in the current line
extern line_reader lex_reader;           // installed line reader
long lex_words();                        // words read
long lex_lines();                        // source lines read
extern bool lex_ended;                   // the input has ended: the EOF token is sticky

// Whether the numeric literal just read is a whole number without a sign.
inline bool lex_unsigned_whole() { return !(lex_size & (FLD_SIGNED | FLD_DECIMALS)); }

// Options; all off in the compiler.
struct lex_option_set {
    bool comma_token = false;    // ',' is a token instead of a blank
    bool split_ops = false;      // operator characters end words and form tokens of their own
    bool control_chars = false;  // characters below 0x20 are accepted inside words and literals
    bool keep_quotes = false;    // alpha literals keep their quotes in the token text
    int param_count = -1;        // substitution parameters; -1 = no parameter list
    const char* const* params = nullptr;  // texts of parameters 0 to param_count
};
extern lex_option_set lex_options;

// Opens a source file: 0, or -1 when it cannot be opened.
int open_source(const char* path);
void close_source();
// The file line reader that open_source installs.
const char* next_src_line();

int32_t gettok();
// keyword_lookup of a word, remembered for the words met before: the one the compiler calls.
int32_t lex_keyword(const char* word);
// Saves the lexer state (one level), clears the flag word and empties the read position; the
// caller then installs its own line reader. pop_lex restores it.
void push_lex();
void pop_lex();
// Reads tokens up to one with the statement class (which stays pending); returns -1.
int skip_statement();
// Reads tokens up to one with the statement or clause class and pushes it back; returns -1.
int skip_clause();
// Reads the next token, which must be an alpha literal: it is marked translatable.
int32_t lex_translate();
