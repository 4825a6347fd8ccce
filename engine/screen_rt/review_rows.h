// The review rows of a REVIEW screen: the current row's mark, blanking rows, and stepping and
// paging through the screen's SELECT.
#pragma once

#include <cstdint>

// Marks the current review row (removes the mark): the region's row marker, a grid's current row.
void mark_current_row(uint32_t proc);
void unmark_current_row(uint32_t proc);
// Blanks review rows first to last (from 0) with the screen's review colours.
void clear_review_rows(uint32_t proc, int first, int last);
// One row forward or back through the SELECT: 1 when a row was reached.
int review_next_row(uint32_t proc);
int review_prev_row(uint32_t proc);
// Draws a page of rows forward from the SELECT's position.
void page_forward(uint32_t proc, int include_current, int move_first);
