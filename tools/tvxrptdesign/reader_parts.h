// What the parts of the report painter's reader share: the tokenizer's state and its token
// tests, the scan of an item's expression, and the fields of the file model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "tools/tvxrptdesign/model.h"
#include "tools/tvxrptdesign/reader.h"

namespace rptpaint::reader_parts {

constexpr uint16_t DATE_SIZE_WORD = FLD_SHORT_NUMBER;  // size word of a date literal

// Where the tokenizer stands: what a mark keeps and going back to it restores.
struct scan_mark {
    int line = 0;
    size_t pos = 0;
    rpt_token tok;
    bool pending = false;
    int used_line = 0, used_end = 0;  // where the last token taken (not pushed back) ends
    int kept_line = 0, kept_end = 0;  // the same before it, for a push back
};

struct scan_state : scan_mark {
    std::vector<std::string> lines;
    bool loading = false;   // diagnostics are shown
    bool section = false;   // reading a loaded section's code
};
extern scan_state sc;

scan_mark mark_here();
void go_back(const scan_mark& m);

bool is_kw(const rpt_token& t);
bool is_stmt(const rpt_token& t);
bool is_clause(const rpt_token& t);
bool is_verb(const rpt_token& t);
bool is_word(const rpt_token& t, const char* w);
bool is_punct(const rpt_token& t, const char* p);
void report_syntax_error(int n);
rpt_token& next_tok();
void push_back();
void skip_stmt();

struct item_scan {
    char type = 'N';
    uint16_t size = FLD_ONE_DIGIT;
    bool is_signed = false;
    bool unknown = false;
    int operands = 0;   // primaries other than literals
    int literals = 0;   // quoted or repeat literals
    int operators = 0;
    std::string literal;
    char quote = 0;
    bool repeat = false;
    bool input_width_one = false;
    int line = 0, col = 0, end_line = 0, end_col = 0;
};

bool lookup_field(const std::string& name, item_scan& it);
bool read_integer(int& n);

// reader_expr.cpp: an expression scanned into it.
bool is_operator(const rpt_token& t);
void scan_expr(item_scan& it, int depth = 0);

// reader_layout.cpp: the statements of a loaded section laid out as items, the rows of the
// branches they nest in kept.
struct nest_level {
    bool saved;  // a print row was saved for this level
};
extern std::vector<nest_level> levels;
extern int saved_rows;
void enter_level(bool save_row);
bool leave_level(const rpt_token& t);
enum { ITEM_OK = 0, ITEM_STOP = -1 };

int read_print_stmt(int stmt_line, int stmt_col);
void read_skip_stmt(int stmt_line, int stmt_col);

}  // namespace rptpaint::reader_parts
