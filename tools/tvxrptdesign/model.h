// The report painter's model: the file kind, report header values, sections and fields, the
// painted section's lines, the three item kinds and the canvas with its cell queues.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/paintcommon/cell_queue.h"

namespace rptpaint {

constexpr int CANVAS_ROWS = 176;
constexpr int CANVAS_COLS = 180;
constexpr int MAX_SRC_LINES = 499;
constexpr int SRC_LINE_BYTES = 300;

enum : uint16_t { ITEM_EXPR = 0x1000, ITEM_TEXT = 0x2000, ITEM_SKIP = 0x4000 };
constexpr uint16_t ITEM_KIND_MASK = 0x7E00;
constexpr uint16_t ITEM_INDEX_MASK = 0x01FF;

// Table capacities and the slot counts at which no more items of a kind are read.
constexpr int EXPR_CAPACITY = 233, TEXT_CAPACITY = 176, SKIP_CAPACITY = 208;
constexpr int EXPR_LIMIT = 100, TEXT_LIMIT = 100, SKIP_LIMIT = 200;
constexpr int MAX_SAVED_ROWS = 10;

// Where an item's text lies in the loaded section (line indexes and columns of src_lines), noted
// by the layout so that a change can rewrite the item's statement.
struct item_pos {
    int16_t stmt_line, stmt_col;  // the statement keyword ("print" or "skip")
    int16_t line, col;            // the item's first character
    int16_t expr_line, expr_col;  // just after the item's expression (its clauses follow)
    int16_t end_line, end_col;    // just after the item's expression and its clauses
    int16_t next_line, next_col;  // the next item of the statement, or where the statement ends
    int16_t first, last;          // first / last item of its statement
    int16_t open;                 // the item carried "no new_line" or "no_new_line"
    int16_t has_col;              // the item names its column with "col" or "in col"
};
struct expr_item {
    char text[61];
    int16_t width, stmt, flags;
    item_pos pos;
};
constexpr int16_t EXPR_FREE = 0x20;
struct text_item {
    char text[182];
    int16_t attrs, stmt, flags;
    item_pos pos;
};
constexpr int16_t TEXT_BOLD = 0x800, TEXT_UNDERLINE = 0x100;
constexpr int16_t TEXT_SINGLE_QUOTES = 0x200, TEXT_REPEAT = 0x100;
struct skip_item {
    int16_t lines, stmt, flags;
    item_pos pos;
};
constexpr int16_t SKIP_TO = 4;

struct section_node {
    char name[503];
    int16_t line, flags;
    section_node* next;
};
enum : int16_t { SEC_SCREEN = 1, SEC_MENU = 2, SEC_PROCEDURE = 4, SEC_MARKED = 8 };

struct field_node {
    char name[31];
    uint16_t size;
    char type;
    int16_t occurs;
    field_node* next;
};
struct group_field {
    field_node* field;
    group_field* next;
};

struct cell_node {
    uint16_t value = 0;
    cell_node* next = nullptr;
};
using cell_queue = cell_queue_of<cell_node>;

struct rpt_model {
    // File kind and its keyword class masks.
    int16_t enq_mode = 0, spl_mode = 0;
    int32_t stmt_class = 0, clause_class = 0, verb_class = 0;
    // Report header values.
    int16_t rpt_width = 0, rpt_depth = 0, rpt_length = 0, rpt_margin = 0, rpt_font = -1;
    // Sections and fields.
    section_node *sections = nullptr, *sections_tail = nullptr;
    section_node* cur_group = nullptr;
    int group_index = 0, group_total = 0, repeat_count = 1, whole_report = 0;
    field_node *field_list = nullptr, *field_tail = nullptr;
    group_field *group_by_fields = nullptr, *order_by_fields = nullptr, *sort_on_fields = nullptr;
    // The painted section's text: line buffers of SRC_LINE_BYTES, each ending in "\n".
    char* src_lines[MAX_SRC_LINES + 1] = {};
    int line_count = 0, lines_alloc = 0;
    // Items.
    expr_item* expr_items[EXPR_CAPACITY] = {};
    text_item* text_items[TEXT_CAPACITY] = {};
    skip_item* skip_items[SKIP_CAPACITY] = {};
    int expr_slots = 0, text_slots = 0, skip_slots = 0;
    int n_exprs = 0, n_texts = 0, n_skips = 0;
    // Canvas (cells addressed 1-based; index 0 is the gutter left of column 1).
    uint16_t canvas[CANVAS_ROWS + 1][CANVAS_COLS + 1] = {};
    // Reader state.
    int print_row = 1, print_col = 0;
    int nest_rows[MAX_SAVED_ROWS] = {};
    int flat_branches = 0, build_items = 0, find_ordinal = 0, error_count = 0;
};
extern rpt_model rm;
extern cell_queue cell_queues[CANVAS_ROWS + 1][CANVAS_COLS + 1];

// Cell queue operations besides the shared ones: an item is added at the tail.
void queue_push(cell_queue& q, uint16_t value);
void queue_push_unique(cell_queue& q, uint16_t value);

// Puts kind|index at the 1-based cell (row, col); outside the canvas nothing changes.
void place_item(int row, int col, uint16_t kind, int index);
// Empties the canvas and every cell queue.
void clear_canvas();
// Frees the section's text buffers from the model's view (the blocks belong to the pool).
void forget_section_text();
// The canvas as text, row by row, and the item tables (the form of the painter's test dumps).
std::string canvas_dump();

}  // namespace rptpaint
