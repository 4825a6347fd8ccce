// Column sort and filters of a data grid, and the column aggregates window.
#pragma once

#include <cstdint>

// Builds the user sort order from the grid's sort request and plans the screen's SELECT again.
void apply_user_sort();
// Turns the grid's filter request into the user filter list and restarts the SELECT.
void apply_filter_request();
// Reads the customised filters of the screen.
void apply_custom_filters();
// 1 when the ACCEPT is an ascending sort column of the screen, -1 descending, 0 not a sort column.
int column_sort_state(uint32_t proc, uint32_t accept_op);
// The current row against the column filters: 0 keep it, -1 drop it.
int grid_filter_row();
// Frees every user filter of the screen (the customised filters stay).
void free_user_filters();

// The aggregates of the column the column command left, in a window of their own.
void grid_aggregates();
