// The data grid's requests to the program and the window-level helpers of scrolling lists
// (review areas and data grids). The grid's column commands leave a sort request and a filter
// list here and push a key (-34 re-sort, -35 re-filter, -43 aggregates); the screen run time
// reads them at its next input wait.
#pragma once

#include <cstdint>

struct scr_window;
struct scr_object;

// The pending sort request: up to 5 screen-object ids of grid columns, ended by id 0, each with
// a direction byte (0 ascending, 1 descending).
struct grid_sort_request {
    int32_t ids[6];
    uint8_t descending[6];
};
extern grid_sort_request grid_sort_columns;

// The column whose aggregates were asked for (key -43): its screen-object id.
extern int32_t grid_aggregates_column;

// One published filter or highlight rule of a column.
struct grid_rule {
    int32_t column_id;  // the column's screen-object id
    int16_t kind;       // 0 filter, 1 highlight
    int16_t op;         // comparison code (-1: remove)
    uint16_t offset;    // of the value in the rules text
    uint16_t length;
    uint32_t fg, bg;    // highlight colours (0x00BBGGRR)
};
// The published rules: entries grow by 10, the text (values joined by '|', ended by a zero
// byte) by 100 bytes; `highlight_mode` is the grid's filter-highlight mode.
struct grid_rules_list {
    uint16_t used, allocated;
    grid_rule* entries;
    char* text;
    uint32_t text_size, text_used;
    uint8_t highlight_mode;
};
extern grid_rules_list grid_filter_list;

// Empties the rules list (allocating it on first use).
void grid_rules_reset();
// Appends one rule; false (nothing added) when memory runs out or a text offset would not fit.
bool grid_rules_add(int32_t column_id, int op, const char* value, int kind, uint32_t fg, uint32_t bg);
// The value text of an entry.
const char* grid_rule_value(const grid_rule& rule, uint16_t* length);
// Frees the rules list and empties the sort request (program start in tests).
void grid_requests_reset();

// Window-level helpers over a window's review area or data grid; a null object takes the first
// of the window (the first object of kind 5 or 10 in the window's list, oldest first).
// Data grids: sets or clears the row's mark (the reverse flag through the grid).
void win_list_mark_row(scr_window* window, scr_object* object, int row, int on);
// Moves rows first..last one up (dropping first) or one down (dropping last), then puts the
// scroll position in the middle.
void win_region_scroll(scr_window* window, scr_object* object, int first, int last, int upward);
// Blanks rows first..last.
void win_region_clear(scr_window* window, scr_object* object, int first, int last);
// Repaints the navigators and column headers of the window's data grids with that id (0: all).
void win_lists_refresh(scr_window* window, uint32_t grid_id);

// The column-stop table of the scrolling region being built: 132 positions, 0 free, 1 a field
// starts here, 2 covered by a field.
constexpr int COL_STOPS = 132;
extern unsigned char col_stops[COL_STOPS];
void cols_clear();
// Marks a free position as a column start (1) and the next width - 1 positions as covered (2);
// how many of those fell past the last position. Positions outside the table mark nothing.
int cols_mark(int col, int width);
// Gives the column starts to a review-area object as its column-line list (screen/screen.h):
// the starts at positions 1 to 131, ascending, ended by 0.
void cols_attach(scr_object* review);
