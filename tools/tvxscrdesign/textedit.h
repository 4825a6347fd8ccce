// Changes to the painted object's text: each rewrites statement text in src_lines (one text
// line an entry, each with its newline) and leaves the caller to read the object again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace painter {

// 1 once an operation changed the object's text during the paint session.
extern int text_changed;

// Removes text from (line, col) up to (to_line, to_col), lines from 0.
void delete_text_range(int line, int col, int to_line, int to_col);
// Sets, replaces or (with an empty value) removes the clause `keyword` (a keyword's token
// number) of the statement at (line, col): false with message 19150 when it cannot be written.
bool update_stmt_text(int line, int col, int keyword, const std::string& value);
// Rewrites the "@" position of the statement at (line, col) for a canvas row and column
// (0-based, window offsets included): false with message 19150 when it has none.
bool move_item_stmt(int line, int col, int row, int column);
// Rewrites the position of the prompt ("title" or "prompt" text) of the accept statement at
// (line, col) for a canvas row and column; a prompt without one gets one after its text, and
// the field's own position becomes (field_row, field_col) so that the field stays where it
// stood after its prompt (left alone when field_row is negative). False with message 19150
// when the statement has no prompt text.
bool move_prompt_stmt(int line, int col, int row, int column, int field_row, int field_col);
// Replaces the first item text of the OPTION or DISPLAY statement at (line, col): an option's
// text wholly; a display's quoted literal between its quotes, a repeated character's count by the
// text's length, a name by the text; anything else stays.
void set_item_text(int line, int col, const std::string& text);
// Replaces the first expression of the statement at (line, col) by the text.
void replace_expr_text(int line, int col, const std::string& text);
// Removes the item that begins at (line, col): an ACCEPT or OPTION whole; a DISPLAY's item, the
// keyword staying when further items follow it.
void delete_item_text(int line, int col);
// Rewrites the attribute words of the statement (or DISPLAY item) at (line, col) for the bits:
// the first word met is replaced, later ones removed; without any, the words go after the "@"
// position.
void set_attr_words(int line, int col, int bits);
// Removes the BOX statement at (line, col).
void delete_box_stmt(int line, int col);
// Rewrites the positions of the box statement at (line, col) from box `index`; a box without
// positions is the window's, whose clause is rewritten: false with message 19150 without one.
bool move_box_stmt(int line, int col, int index);
// Moves every constant "@" position inside the canvas rectangle by the shifts, then reads the
// object again.
void shift_region(int top, int left, int bottom, int right, int rows, int cols);
// Reads the object again from its rewritten lines.
void reload_object();
// The tokens of the painted object's text with their place and block depth (0 outside blocks).
struct text_token {
    int32_t tok = 0;
    int line = 0, col = 0, end = 0, depth = 0;
};
std::vector<text_token> object_tokens();
// The line of the last token of the statement at (line, col).
int stmt_end_line(int line, int col);
// Moves the file lines of the objects after the painted one by n.
void shift_following(int n);

}  // namespace painter
