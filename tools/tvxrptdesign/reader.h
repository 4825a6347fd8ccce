// The report painter's reader: the file's header values, sections and fields, and the layout of
// a loaded section's print and skip statements on the canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/tokens.h"

namespace rptpaint {

// Token codes besides the language's and the keyword codes.
enum : int32_t {
    RT_PUNCT = 3,   // one of ( ) [ ] { } , @ ; and the operator characters
    RT_REPEAT = 5,
};

struct rpt_token {
    int32_t code = TOK_EOF;
    std::string text;  // the word as scanned (folded to lower case unless quoted)
    double value = 0;
    char quote = 0;
    bool capitals = false;
    bool date = false;  // a number written as a date (its value is the day number)
    int line = 0, col = 0, end_col = 0;  // line index and columns of the token
};

// Where the reader shows its diagnostics and messages, and asks the Y/N question; the driver
// installs the screen's, tests their own. Defaults write to standard error and answer no.
struct rpt_output {
    void (*message)(const char* text);
    bool (*ask_yes)(const char* question);
    void (*first_error)();  // the first diagnostic of a load is about to be shown (may be null)
};
extern rpt_output rpt_out;

// Sets enq_mode or spl_mode and the keyword masks for a file kind (".enq" or ".spl").
bool set_file_kind(const std::string& path);
// Reads the file's header values, field lists and sections: 1, or 0 when errors were found.
// A query definition without "format is rpt" ends the program (exit -1) after message 20082.
int load_report_program(const std::string& path);
// Lays out the lines in src_lines: 1 to paint, 0 to stop (a limit was passed, or errors were
// found and the answer was not yes).
int load_section_code(bool for_painting = true);
// Scans one expression: 0 no terms, 1 an expression, 2 terms followed by something else; its
// type letter and size word.
int test_expression(const std::string& text, char* type, uint16_t* size);
// Copies text lines into src_lines (each gets a trailing "\n"); false past the line limit.
bool set_section_lines(const std::vector<std::string>& lines);

// A character of a name or a keyword in the report definition's text.
bool word_char(char c);

}  // namespace rptpaint
