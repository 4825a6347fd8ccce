// The paint session's state and the placing of items on the canvas layers, and the drawing of
// the canvas and the status line in the painter's main window.
#pragma once

#include <cstdint>
#include <string>

struct scr_window;

namespace painter {

struct paint_editor {
    int cursor_row = 0, cursor_col = 0;
    int undo_ready = 0;
    int moving = 0, block_step = 0, box_pending = 0, corner_pending = 0, swap_pending = 0;
    int count = 1;
    int display_only = 0;
    int wide_mode = 0;
    int indicator_col = 79;
    int32_t sort_key = -2;
    int next_obj_line = 0;
    int lines_shifted = 0;  // the following objects were renumbered during the session
    // Display settings: they last from one session to the next.
    int show_attrs = 0, show_pictures = 0, verbose = 0, show_length = 0, lang_view = 0;
    // The status line: the kind last shown, the item last described, a refresh asked for.
    uint16_t shown_kind = 0xFFFF, described_item = 0xFFFF;
    bool refresh_status = true, help_changed = true;
    std::string help_text;
    // The two-step commands: the block's corners, the box whose corner moves (and which), the
    // item transferred or swapped first, with its statement's place, first column and row.
    int block_top = 0, block_left = 0, block_bottom = 0, block_right = 0;
    int box_index = -1, corner_second = 0;
    uint16_t move_code = 0;
    int move_line = 0, move_col = 0, move_first_col = 0, move_row = 0;
    int undo_next_line = 0;
    uint16_t cell_kind = 0;
    bool redraw = false;  // a command asked for the canvas to be drawn again
    scr_window* window = nullptr;  // the painter's main window
    int screen_cols = 80;          // columns of the screen
};
extern paint_editor ed;

// The code of the canvas position under the cursor.
uint16_t at_cursor();
// The columns the canvas may use: 132 in wide mode, else the screen's.
int limit_cols();
// Shows the message on the row below the canvas.
void message_row(int msg);

// The length an item takes on the canvas (0 when it cannot be placed).
int item_length(uint16_t code);
// The text shown for a text-like item (display text, prompt, option, confirm).
std::string shown_text(uint16_t code);
// Places the item `kind` | `index` at the 1-based canvas position; draw_span with a length.
void draw_item(int row, int col, uint16_t kind, int index);
void draw_span(uint16_t code, int row, int col, int length);
// "g": brings the next of the items overlapping at the cursor to the top.
void cycle_overlap();
void toggle_wide();
void toggle_verbose();

// Drawing.
void redraw_canvas(int mark_boxes);
void show_status_line();
int widest_option();
int ends_with_colon(const std::string& text);
// For a text ending in ":" the text without the blanks before the colon (in `shortened`) and its
// new column; -1 when the text does not end in ":".
int prompt_align(const std::string& text, int col, std::string* shortened);
void show_cursor_pos(int row, int col);
// The item parts of the status row: a field's name and subscript, an expression's text, a
// menu option's text; in the other-language view a mark of the help line at column 56.
void show_field_status(int index);
void show_expr_status(int index);
void show_option_status(int index);
// The screen library's text flags for item attribute bits.
uint32_t screen_attrs(int attrs);

}  // namespace painter
