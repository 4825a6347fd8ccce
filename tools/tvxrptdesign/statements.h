// Changes to the painted section: every change rewrites the print or skip statement of an item
// in the loaded text and lays the section out again, so text and canvas stay in step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tvxrptdesign/model.h"

namespace rptpaint {

// Asks after which line of the section a new statement goes: the line number (from 1), or -1.
// The paint editor installs its dialog; without one the statement goes after the last line.
extern int (*choose_insert_line)();

// The item code at the 0-based cell (row, col); 0 when empty or outside the canvas.
uint16_t cell_code(int row, int col);
// The first 0-based column of the run of cells holding the code on the row, from col leftwards.
int run_first_col(int row, int col);
// The position record of an item code (null for none).
item_pos* item_position(uint16_t code);
// Lays the section out again from its text (no question, diagnostics shown).
void relayout();

// The loaded text as lines without their newlines, and back.
std::vector<std::string> section_text();
bool set_section_text(const std::vector<std::string>& lines);

// Statement updates on the text; each lays the section out again and answers false (after
// message 20089 or 20088) when the text could not be changed.
bool delete_item(uint16_t code);
bool set_item_literal(uint16_t code, const std::string& text);
bool set_item_col(uint16_t code, int canvas_col);  // 0-based canvas column
bool set_item_attrs(uint16_t code, int bits);
bool set_item_pic(uint16_t code, const std::string& pic);
bool replace_item_expr(uint16_t code, const std::string& text);
bool set_skip_count(uint16_t code, int n, bool add);
// The item's picture ("" when none) and attribute bits, read from its clauses.
std::string item_pic(uint16_t code);
int item_attrs(uint16_t code);

// Editor operations at the 0-based cursor cell.
// Prepares a new print item for the row and writes it: the item text ("qty", "\"a\"") is
// followed by " in col " and the print column of the cursor. False when nothing was written.
bool add_print_item(int row, int col, const std::string& item);
// Types one character (count > 1: a repeat literal of count copies): 1 typed, 0 refused.
int type_char(int row, int col, char c, int count);
// "X" on a text: one character out of the literal (the statement goes with its last one).
bool delete_text_char(int row, int col);
// "dd" on a text or an expression: the item's statement text; an emptied row keeps a skip line.
bool delete_item_at(int row, int col);
// Moves the items of the row that start at or right of col by n columns.
bool shift_row(int row, int col, int n);
// Opens n rows above ("O") or below ("o") the row.
bool open_rows(int row, int n, bool above);
// Removes the row's items, or one line of a skip row.
bool remove_row(int row);
// Moves the item to the 0-based column; swaps two items.
bool move_item(uint16_t code, int col);
bool swap_items(int row1, int col1, int row2, int col2);

}  // namespace rptpaint
