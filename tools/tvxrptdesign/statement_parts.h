// What the statement updates and the editor operations of the report painter share: the text's
// lines and the steps that change them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tvxrptdesign/model.h"

namespace rptpaint::statement_parts {

using lines_t = std::vector<std::string>;

// A word (outside quotes) between two positions: its line and column, or line -1.
struct text_at {
    int line = -1, col = 0, end = 0;
};

void warn_update();
// Removes the text between two positions; a line left blank goes, and on the last line the
// characters before the end become blanks so that what follows keeps its column.
void erase_range(lines_t& L, int l1, int c1, int l2, int c2);
std::vector<text_at> words_in(const lines_t& L, int l1, int c1, int l2, int c2);
// Writes the changed text back and lays the section out again.
bool commit(const lines_t& L);
int print_column(int canvas_col);
bool row_has_items(int row, uint16_t except);
// The item codes of a row's texts and expressions, one each, in canvas order.
std::vector<uint16_t> row_items(int row);
int skip_row_start(uint16_t code);
// The line where a statement inserted at a text position goes: the line is split there when
// text precedes the position.
int open_line_at(lines_t& L, int line, int col);
// Where a new statement for an empty row goes (the line index), after writing a skip for the
// empty rows above it; -1 when the developer chose no line.
int seek_row_position(lines_t& L, int row);
// The statement text of an item is removed (see delete_item); the position where the item's
// statement stood is left in *stmt_line.
bool erase_item(lines_t& L, uint16_t code, int* stmt_line);

}  // namespace rptpaint::statement_parts
