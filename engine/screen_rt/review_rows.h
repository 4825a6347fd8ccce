// The review rows of a REVIEW screen: the current row's mark, blanking rows, and stepping and
// paging through the screen's SELECT.
#pragma once

#include <cstdint>

struct scr_object;
struct scr_window;

// The screen's review area or data grid in the window, or null.
scr_object* review_object(uint32_t proc, scr_window* w);

struct acc_desc;
struct mode_node;

// State bits of the running screen (proc_frame::flags) that the review rows and Find set: a
// Find is to be made on the mode loop's next pass; the column filters were abandoned (the mode
// loop starts the list again).
enum : uint32_t {
    SCF_FIND_PENDING = 0x0020,
    SCF_FILTERS_OFF = 0x1000,
};

// Marks the current review row (removes the mark): the region's row marker, a grid's current row.
void mark_current_row(uint32_t proc);
void unmark_current_row(uint32_t proc);
// Blanks review rows first to last (from 0) with the screen's review colours.
void clear_review_rows(uint32_t proc, int first, int last);
// The current row was removed from the table: the rows after it move up one, the last row
// shows the next row of the list, and the row that took the removed one's place is current (the
// one before it when the removed row ended the list).
void review_row_removed(uint32_t proc);
// One row forward or back through the SELECT: 1 when a row was reached.
int review_next_row(uint32_t proc);
int review_prev_row(uint32_t proc);
// The first row of the SELECT (no "At end" when there is none): 1 when a row was reached.
int review_first_row(uint32_t proc);
// Draws a page of rows forward (backward) from the SELECT's position. Include current: the
// SELECT's current row is the page's first; move first: move over a page before drawing.
void page_forward(uint32_t proc, int include_current, int move_first);
void page_backward(uint32_t proc, int include_current, int move_first);
// The next row in the direction (1 forward, 2 backward) that passes the column filters: 0, or
// -1 when there is none or filtering was cancelled.
int fetch_filtered_row(int direction);
// "At start" / "At end" (or the fetch error's text) on the status line, the scroll bar at the end.
void status_at_start();
void status_at_end();
// Starts the SELECT again and shows its first page (its last one on REVIEW-BOTTOM-TO-TOP and
// REVIEW-FROM-END screens); on a screen without REVIEW fetches the next row (the previous one
// on REVIEW-FROM-END unless the PRIMARY object is a database table). start: the SELECT is
// restarted first. 1 when a row is current afterwards.
int grid_reposition(uint32_t proc, int start);
// The question asked when a list positioned by a Find runs off its start: 0 Find, 1
// Go-to-start, 2 Cancel (also on a screen too small to show it).
int reposition_question();

// Set by the busy window's Cancel while rows are filtered, aggregated or exported; and whether
// those passes may open the busy window.
extern int grid_cancelled;
extern int grid_busy_allowed;

// Find on a screen of records: 1 positioned (the caller redraws from the current row), 0 not
// found (the fields were redrawn), -1 abandoned.
int review_find(uint32_t proc);
// The look-up key in a key field of the Find: 0 the field got a value or help was shown, -1
// the field is to be entered again. modes: the screen's mode list, put back for the look-up.
int find_lookup(uint32_t proc, acc_desc* d, mode_node* modes);
