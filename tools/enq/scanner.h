// The definition scanner: tokens of a ".enq" file for the tool's parsers. Token codes and the
// keyword table are the language's; unlike the compiler's lexer, "//" comments are tokens,
// commas and semicolons always separate, operator characters do not end a word, and date and
// time words are numeric tokens. Lines and tokens have no length limit.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/value.h"
#include "frontend/tokens.h"
#include "tools/enq/diag.h"

// The token code of a "//" comment, besides the language's codes.
constexpr int32_t ET_COMMENT = 9;
constexpr uint16_t ES_DATE_SIZE = 0x40A0;     // size word of a date word (a day number)
constexpr uint16_t ES_TIME_SIZE = FLD_LONG_NUMBER;  // size word of a time word (seconds)

class enq_scanner {
public:
    explicit enq_scanner(enq_diag& diag, bool& error_flag) : diag_(diag), error_flag_(error_flag) {}

    // Opens a file (closing the previous source): 0, or -1 when it cannot be read.
    int open_enq(const std::string& path);
    // Reads from a text instead of a file; `name` is used in messages.
    void open_text(const std::string& text, const std::string& name);
    void close_enq();
    bool is_open() const { return open_; }

    // The next line (its line end kept), or false at the end. Lines that begin with '#' are
    // line markers and are skipped (raw = false); raw reading keeps them.
    bool next_src_line(std::string& out, bool raw = false);
    // Drops the rest of the current line: the next token starts on a new line.
    void skip_line_rest() { pos_ = line_.size(); }

    int32_t next_token();
    // Reads tokens up to one with a bit of stop_class, which stays pending; returns -1.
    int skip_statement();
    void push_back() { cur_flags |= LEX_PUSHBACK; }
    void consume() { cur_flags = 0; }

    // Reports a message through the diagnostics (message number, or syntax error number).
    void report(bool syntax, int number, const std::string& token);

    // State read by the parsers.
    std::string token, prev_token;
    int32_t token_code = 0;
    double token_value = 0;
    uint16_t token_size = 0;
    bool token_ends_line = false;  // nothing but separators follows the token on its line
    int line_no = 0, prev_line_no = 0;
    long line_count = 0, token_count = 0;
    std::string src_name;
    uint32_t cur_flags = 0;
    uint32_t stop_class = 0;
    bool keep_quotes = false;

private:
    bool at_end() const { return pos_ >= line_.size() || line_[pos_] == '\n' || line_[pos_] == '\r'; }
    void scan_string();
    void scan_word(bool picture);
    bool scan_numeric();
    bool scan_repeat();
    bool subst_param();
    int32_t finish(int32_t code);

    enq_diag& diag_;
    bool& error_flag_;
    bool open_ = false;
    std::string data_;   // the whole source
    size_t data_pos_ = 0;
    std::string line_;   // the current line
    size_t pos_ = 0;
};
