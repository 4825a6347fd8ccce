// Showing a screen: DISPLAY items, fields (entry fields, check boxes, radio buttons, grid
// cells), the passes that put a whole screen up, and CLEAR with the review area.
// Screens are proc_entry offsets; items and operations are offsets in the operations table.
#pragma once

#include <cstdint>

#include "screen/grid_lists.h"

struct acc_desc;
struct custom_entry;
struct custom_list;
struct scr_object;
struct scr_window;

// --- Display items -------------------------------------------------------------------------------

// Prepares an item for display: the record to use, the item itself or `work` (room for 38 bytes,
// 48 with for_print) holding a copy with its customisation and run-time picture applied. The
// item's customisation entry, or null, goes to *entry when entry is given.
const unsigned char* eval_display_item(uint32_t item, unsigned char* work, int for_print, const custom_entry** entry);
// Shows one item of the current screen; its display width (0 when hidden). With measure_only
// nothing is drawn and no display state changes; with refresh_now the window is refreshed.
int display_item(uint32_t proc, uint32_t item, int refresh_now, int measure_only);
// Display flags (or a field's display attributes, for_field set) to screen-object attributes;
// screen_flags is the screen entry's review word (PROC_FLAGS_B).
uint32_t display_attrs(uint32_t display_flags, uint32_t screen_flags, int for_field, int in_review);
// The absolute row of a row operand, mapped onto the current review row while one is being
// displayed; -1 when the item must not be shown. proc 0: the current screen.
int review_row_map(uint32_t proc, uint32_t row_operand);
// 1 when the absolute row lies inside the review area of the current screen.
int in_review_rows(int row);
// Lets a data grid's highlight rules override the colours of one cell of the current row: the
// column is the ACCEPT's record or the DISPLAY's item.
void highlight_colours(uint32_t column, int* fg, int* bg);
// 1 when the window-relative row and column lie inside the window.
int pos_in_window(const scr_window* window, int row, int col);
// The divide-by-zero routine while a displayed value is evaluated: only sets the mark.
void zero_divide_quiet();
// Set by zero_divide_quiet.
extern int zero_divide_mark;

// The display state: the absolute row of the last item shown and the column after its text.
extern int last_display_row;
extern int next_display_col;

// --- Fields --------------------------------------------------------------------------------------

// Show modes of display_field and its kin.
enum : int {
    SHOW_BLANK = -1,    // nothing: blanked, or removed when the condition is false
    SHOW_VALUE = 0,     // the current value
    SHOW_DEFAULT = 1,   // the value entry starts with
    SHOW_INPUT = 2,     // like SHOW_DEFAULT, a saved input text wins
    SHOW_TYPED = 3,     // the saved input text, else the current value
};

// Shows one field; check boxes and radio buttons go to their own routines. quiet: an existing
// control only takes its new text.
void display_field(acc_desc* d, int refresh_now, uint32_t extra_flags, int show_mode, int quiet);
void display_field_default(acc_desc* d);
void display_field_current(acc_desc* d, int refresh_now, uint32_t extra_flags);
// The field's current value formatted into buffer (at most length bytes); its length.
int field_value_text(acc_desc* d, char* buffer, int length);
void display_field_value(acc_desc* d, int refresh_now, int show_mode, const char* caption);
void display_radio(acc_desc* d, int refresh_now, int show_mode, const char* caption);
// The other buttons of the group of the first button d.
void display_radio_group(acc_desc* d);
// The day number of the date field shown last (0 none), read by the date control.
extern double field_date_shown;

// A saved input text of a field (the text typed and kept by entry), by the field's record
// offset. field_input_take hands it over and forgets it; null when none.
void field_input_keep(uint32_t record, const char* text);
char* field_input_take(uint32_t record);  // free() the result
void field_input_forget_all();

// --- Screen passes -------------------------------------------------------------------------------

// REFRESH of a whole screen and the start of a procedure.
void display_screen(uint32_t proc, int with_review);
// REFRESH at op: a field, or the screen's data, prompts, review rows or all of it.
void refresh_statement(uint32_t op);
// The data pass over one chain: BREAK (20), CONTINUE (21) or EXIT (61) when one ended it, else 0.
int display_from(uint32_t proc, uint32_t chain);
// The prompt pass over the detail chain, the added prompts, a window refresh.
void refresh_screen(uint32_t proc);
void show_prompts(uint32_t proc, uint32_t chain);
void grid_header_cell(const char* title, uint32_t id, uint32_t proc, int col, int type, uint32_t attrs,
                      uint16_t size, int width, const char* help);
// The items a customisation adds: pass 1 prompts, 0 data, -1 blanks data, -2 marks columns.
void show_added_items(custom_list* list, int pass);
void show_added_box(custom_entry* entry);

// --- CLEAR and the review area -------------------------------------------------------------------

// CLEAR DATA: pass 0 without refresh, 1 with; -1 only marks the review row's columns.
void refresh_fields(uint32_t proc, int pass);
// CLEAR of rows, a rectangle or the window; from and to are position records (0 = none).
void clear_area(uint32_t from, uint32_t to, int mode, int absolute, int refresh);
// The CLEAR operation at op.
void clear_statement(uint32_t op);
void review_area_object();
void review_scroll_down(uint32_t proc, int from_current);
void review_scroll_up(uint32_t proc);

