// The painters' source reader: ".spl" text, from the work file line by line or from the lines of
// the painted object, as classified tokens with their line and columns.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "frontend/tokens.h"

namespace painter {

// Token codes besides the language's and the keyword codes.
enum : int32_t {
    TK_REPEAT = 8,
    TK_DEFINED = 16,
};
constexpr int32_t TK_PUSHED = int32_t(LEX_PUSHBACK);          // bit of tok_word: the token is pushed back
constexpr int32_t TK_PICTURE_MODE = int32_t(LEX_RAW_REQUEST);  // tok_word asking for picture mode

struct reader_state {
    char line_buf[512] = {};
    std::string ahead;  // text of the work file read after the current line
    bool from_lines = false;
    FILE* src = nullptr;
    std::string src_path;
    int file_line = 0;
    int cur_line = 0;
    int more = 0;
    int cursor = 0;
    int32_t tok = 0;
    std::string tok_text, prev_text;
    double tok_value = 0;
    uint16_t tok_size = 0;
    char quote_char = 0;
    bool upper_seen = false;
    int32_t tok_word = 0;
    int tok_col = 0, prev_tok_col = 0, tok_end_col = 0, prev_end_col = 0;
    int tok_line = 0;
    int comment_state = 0;
    bool keep_quotes = false;
    bool skip_includes = false;
};
extern reader_state rd;

// Opens the work file for reading from its start: false when it cannot be opened.
bool open_source(const std::string& path);
void close_source_file();
// Reader at the start of the painted object's lines, or at a line and column of them.
void rewind_lines();
void seek_src(int line, int col);
// The next token; its code is also in rd.tok.
int32_t next_tok();
// Pushes the current token back: the next next_tok returns it again.
inline void push_back() { rd.tok_word = rd.tok | TK_PUSHED; }
// Consumes a statement keyword that next_tok keeps returning.
inline void consume() { rd.tok_word = 0; }
// The next line of the work file into line_buf: its length plus 1 when a newline ended it, its
// length when the file did, 0 at the end.
int read_src_line();
// The preprocessor lines.
void add_define(const char* line);
void do_define_include(const std::string& including, const char* line);

// Token tests.
bool tok_is(int32_t tok, int keyword);  // a keyword's token number
inline bool is_statement(int32_t tok) { return tok != TOK_EOF && tok > 16 && (tok & 0x20000000); }
// A word that may stand as a name: a plain name, or a keyword that is neither a statement nor a
// clause word (the 4GL reserves only those).
inline bool is_name_word(int32_t tok) {
    return tok == TOK_NAME || (tok != TOK_EOF && tok > 16 && !(tok & 0x30000000));
}
inline bool is_clause(int32_t tok) { return tok != TOK_EOF && tok > 16 && (tok & 0x10000000); }

}  // namespace painter
