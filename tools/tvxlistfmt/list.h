// The compiled list definition: columns, subtotal records, field sets, title items and the
// settings, as the list statements leave them for the layout and the run.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tools/fmtcommon/fmt_expr.h"

enum : uint32_t {
    LC_TOTALLED = 0x1, LC_SUBTOTALLED = 0x2, LC_SUPPRESSED = 0x4, LC_SORT_KEY = 0x20, LC_TITLE_GIVEN = 0x40,
    LC_SHOWS_SUBTOTAL = 0x80, LC_COMPUTED = 0x100, LC_TOTAL_DEF = 0x200, LC_SUBTOTAL_DEF = 0x400,
    LC_ACCUMULATOR = 0x800, LC_EXTRACTED = 0x2000, LC_DESCENDING = 0x4000, LC_HIDDEN = 0x8000,
};

// A column: name, occurs, stored size word, element length, type letter and offset are those of
// the expressions' field.
struct list_column : fmt_column {
    uint16_t display_size = 0;
    char display_type = 0;
    bool has_picture = false;
    std::string picture;               // compiled numeric display picture
    int display_width = 0, title_width = 0, position = 0;
    std::vector<std::string> titles;   // up to 9 lines of at most 39 characters
    std::string link;
    double total = 0;
    int subtotal = -1;                 // index of its subtotal record
    fmt_expr* definition = nullptr;    // the value of a total or subtotal definition
    uint32_t flags = 0;
    int width() const { return display_width > title_width ? display_width : title_width; }
};

struct subtotal_rec {
    int column = 0;
    std::vector<int> breaks;           // the break field set
    std::vector<double> number_limits; // bands of a numeric break field
    std::vector<std::string> text_limits;
    int band = 0;
    double acc = 0;
    int limits() const { return static_cast<int>(number_limits.size() + text_limits.size()); }
};

// A title or label line item: an expression's value placed on a heading line (the alpha
// literals are placed at compile time).
struct title_item {
    int line = 0;           // heading line, from 0
    int position = 0;
    fmt_expr* expr = nullptr;
    uint16_t size = 0;      // display size
    char type = 'N';        // display type letter
    bool has_picture = false;
    std::string picture;
};

// A computation of a set or if statement.
enum : int { LS_SET, LS_IF };
struct list_stmt {
    int kind = LS_SET;
    int column = -1;                        // set: the column assigned
    fmt_expr* expr = nullptr;               // set: its value
    std::vector<std::pair<fmt_expr*, std::vector<list_stmt*>>> arms;  // if and else_if
    std::vector<list_stmt*> else_body;
};

// The compiled statements in statement order: per-record computations (0), total definitions
// (2) and subtotal definitions (3). The title items are kept in list_def::titles.
enum : int { CG_RECORD = 0, CG_TOTAL = 2, CG_SUBTOTAL = 3 };
struct calc_group {
    int kind = CG_RECORD;
    std::vector<list_stmt*> stmts;
};

// The operands of accumulators (EK_HOST nodes, host_kind).
enum : int { LH_TOTAL = 24, LH_SUBTOTAL = 25 };

struct list_def {
    std::deque<list_column> columns;        // references stay valid as computed columns are added
    std::deque<fmt_expr> exprs;
    std::deque<list_stmt> stmts;
    std::vector<calc_group> groups;
    std::vector<subtotal_rec> subtotals;
    std::vector<std::vector<int>> new_page_sets, unique_sets;
    std::vector<int> summary_set;
    std::vector<std::pair<int, bool>> sort;   // column, descending
    std::vector<int> order;                   // field order
    std::vector<title_item> titles;
    std::vector<std::string> heading;         // the heading lines as compiled (literals placed)
    int width = 132, depth = 60;
    int title_lines = 1, heading_lines = 0;
    int label_width = 80, labels_across = 1;
    bool totals = false, subtotal_mode = false, bands = false, title_given = false, field_titles = false;
    bool sorted = false, summary = false, labels = false, headings_off = false;
    bool to_screen = false;
    int record_length = 0, buffer_length = 0;
    int find(const std::string& name) const;
};

// Compiles the list statements from the lexer's open source (the extracted columns already in
// def); diagnostics go through the front end. Returns the number of errors.
int compile_list(list_def& def);
