// The compiled report definition: report fields, settings, sections with their statements,
// break groups, aggregates and the column set, as the compiler leaves them for the run.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tools/fmtcommon/fmt_expr.h"

enum : int { RF_EXTRACTED = 1, RF_DESCENDING = 2 };

struct rpt_field : fmt_column {
    int flags = 0;          // RF_*
    std::string title;
};

struct rpt_aggr;

// Aggregate functions (their keyword tokens).
struct rpt_aggr {
    int function = 0;        // KW_SUM, KW_AVERAGE, KW_COUNT, KW_MAX, KW_MIN
    bool distinct = false;
    fmt_expr* arg = nullptr; // null for a record count
    // Accumulated state.
    bool has_value = false;
    double number = 0;
    std::string text;
    uint16_t size = 0;
    char type = 'N';
    long count = 0;
};

enum : uint16_t {
    PI_COMPUTED = 0x100, PI_SUB = 0x200, PI_SUPER = 0x400, PI_ITALIC = 0x800, PI_DIM = 0x1000,
    PI_BOLD = 0x2000, PI_UNDERLINE = 0x4000, PI_ENDS_LINE = 0x8000, PI_FONT = 0x000F,
};

struct print_item {
    int column = 0;               // literal column or the running column; 0 behind the previous item
    fmt_expr* column_expr = nullptr;
    fmt_expr* expr = nullptr;
    uint16_t size = 0;            // display size word, 0 for the value's own
    char type = 'A';
    bool has_picture = false;
    std::string picture;          // compiled numeric picture
    uint16_t flags = 0;
};

enum stmt_kind : int { SK_PRINT, SK_SKIP, SK_SKIP_TO, SK_NEED, SK_PAGE, SK_SET, SK_IF, SK_WHILE, SK_FOR, SK_SWITCH };

struct rpt_stmt;
using stmt_list = std::vector<rpt_stmt*>;

struct rpt_case {
    std::vector<fmt_expr*> values;
    stmt_list body;
};

struct rpt_stmt {
    int kind = SK_PRINT;
    std::vector<print_item> items;
    int count = 0;                 // skip, skip to, need
    int page_flags = 0;            // 1 no footer, 2 no header
    rpt_field* field = nullptr;    // set, for
    fmt_expr* subscript = nullptr;
    fmt_expr* expr = nullptr;      // set value, switch expression
    std::vector<std::pair<fmt_expr*, stmt_list>> arms;  // if / else_if; while has one
    stmt_list else_body;
    fmt_expr* start = nullptr, *limit = nullptr, *step = nullptr;
    bool down = false;
    bool ascii = false;
    std::vector<rpt_case> cases;
};

struct rpt_section {
    bool defined = false;
    stmt_list body;
    std::vector<rpt_aggr*> aggrs;
};

struct break_group {
    bool after = false;
    std::vector<rpt_field*> fields;
    rpt_section section;
};

struct column_member {
    int column = 0;
    int ordinal = 0;
    bool used = false;
};

struct sort_key {
    rpt_field* field = nullptr;
    bool descending = false;
};

struct rpt_program {
    std::deque<rpt_field> fields;   // all fields; lookups go newest first
    int record_length = 0;          // extraction record length
    int buffer_length = 0;          // plus the defined fields
    int width = 132, depth = 60, length = 0, margin = 0, default_font = 0;
    std::string form_type;
    bool to_screen = false;         // the width limit of the screen applies
    std::vector<sort_key> sort;
    rpt_section report_header, report_footer, page_header, page_footer, detail;
    std::deque<break_group> groups;
    std::vector<column_member> columns;  // sorted by column
    bool header_prints = false;          // a print follows the report header with no page before it
    std::deque<fmt_expr> exprs;
    std::deque<rpt_stmt> stmts;
    std::deque<rpt_aggr> aggrs;

    rpt_field* find_field(const std::string& name);
    rpt_field& add_extracted(const std::string& name, int occurs, uint16_t size, int element_length, char type,
                             int offset, const std::string& title);
    const column_member* column_of(int column) const;
};

// Compiles the definition from the lexer's open source (the extracted fields already in
// prog); diagnostics go through the front end. Returns the number of errors.
int compile_report_spec(rpt_program& prog);
