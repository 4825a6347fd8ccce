// Column sort and filters of a data grid, and the column aggregates window.
#pragma once

#include <cstdint>

// Comparison codes of a filter or highlight rule: the low four bits select the comparison.
enum : int {
    FC_EQUAL = 1, FC_LESS = 2, FC_GREATER = 3, FC_IN = 4, FC_BETWEEN = 5, FC_LIKE = 6, FC_CONTAINS = 7,
    FC_NOT = 0x10,      // the comparison is negated
    FC_NOCASE = 0x20,   // texts compare case-blind
    FC_REMOVE = -1,     // removes the filter of the column
};
constexpr int FILTER_TEXT_MAX = 79;

// One filter or highlight rule of a column (zero-filled when made).
struct filter_node {
    filter_node* next = nullptr;
    uint32_t field = 0;                  // the column's fld_desc
    uint32_t column = 0;                 // the column id
    const unsigned char* obj = nullptr;  // the object the column names its field through, or null
    uint16_t highlight = 0;              // 0 a filter, else a highlight rule
    int16_t code = 0;                    // comparison code, 0 switched off
    int16_t state = 0;                   // 0 not yet evaluated, -1 a value was invalid, 1 evaluated
    char text[FILTER_TEXT_MAX + 1] = {}; // the values text, split in place into values
    unsigned char starts[FILTER_TEXT_MAX / 2 + 2] = {};  // offset of each value, ended by a 0 after the first
    uint16_t fg = 0, bg = 0;             // screen colours of a highlight rule
};

// The filter lists of the running screen (null when it has none): the user's (filters and
// highlight rules from the grid) and the customised ones.
filter_node* user_filters();
filter_node* custom_filters();
// Frees the user filter list (the user abandoned filtering).
void free_user_filters();
// The running screen's user sort order ({0, ...} ends it), or null when it has none.
struct sel_sort_column;
const sel_sort_column* user_sort_order();

// Builds the user sort order from the grid's sort request and plans the screen's SELECT again.
void apply_user_sort();
// Turns the grid's filter request into the user filter list and restarts the SELECT.
void apply_filter_request();
// Reads the customised filters of the screen.
void apply_custom_filters();
// Adds, replaces or removes one filter or highlight rule. With a field name the column is
// found by its field's name and the rule goes to the customised list, else by the column id to
// the user list. Colours are platform colours.
void set_column_filter(uint32_t column, const char* field_name, int code, const char* values, int highlight,
                       uint32_t fg, uint32_t bg);
// 1 when the current row satisfies the node, else 0.
int filter_matches(filter_node* node);
// 1 when the ACCEPT is an ascending sort column of the screen, -1 descending, 0 not a sort column.
int column_sort_state(uint32_t proc, uint32_t accept_op);
// The current row against the column filters: 0 keep it, -1 drop it.
int grid_filter_row();

// Gives the SELECT engine the busy window of a long sort ("Sorting...") with its Cancel.
void install_sort_busy_window();

// The aggregates of the column the column command left, in a window of their own.
void grid_aggregates();

// A column of the running screen's DETAIL chain that can be sorted, filtered or aggregated: an
// ACCEPT of a plain field, or a DISPLAY of exactly one field.
struct grid_column {
    uint32_t id = 0;                     // the ACCEPT's record, or the DISPLAY's item
    uint32_t op = 0;                     // the operation
    uint32_t field = 0;                  // fld_desc
    const unsigned char* obj = nullptr;  // object the field is named through, or null
    bool accept = false;
};
// By column id (name null) or by the name of its field: true when found.
bool find_grid_column(uint32_t proc, uint32_t id, const char* field_name, grid_column* out);
