// Splits the character source into tokens: names and numbers (runs of name characters), blanks
// (a run of them in text mode), line ends, quoted constants, backslash pairs, operators and single characters. Comments are
// taken out here: written to the output in text mode, dropped otherwise.
#pragma once

#include <string>

enum class tk { eof, eol, blank, name, number, quoted, backslash, op, other };

struct token {
    tk kind = tk::eof;
    std::string text;
    bool from_pushback = false;  // the token's first character came from the push-back store
    bool closed = false;         // a quoted constant that ended with its closing quote
};

enum class lex_mode {
    text,   // ordinary lines: a removed comment leaves " \n" per line end, -C keeps it
    quiet,  // directives and macro arguments: comments are dropped
    skip,   // skipped sections: as quiet, and no "string too long"
};

token lex_next(lex_mode mode);

// At a line start in text mode, outside skipped sections: a whole line that the token reader
// would only copy (no directive, block comment, backslash, control code, macro name, quoted
// constant left open or too long; a line comment is dropped as the reader drops it) is taken
// and written out with its line end at once. False, with nothing taken, for any other line.
bool lex_plain_line();

// Name characters: letters, '_', '$', digits (and codes above 127); in 4GL mode also '-', '%'.
bool is_name_char(int c);

constexpr size_t max_token = 300;
