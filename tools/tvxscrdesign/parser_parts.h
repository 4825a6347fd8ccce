// What the parts of the screen painter's parser share: the token tests and clause readers the
// statements of the screen items use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/tvxscrdesign/parser.h"

namespace painter::parser_parts {

// Token tests: a word that is not a literal, a keyword.
bool text_is(const char* s);
bool kw(int k);
// Skips an optional "is" or "are".
void optional_is();
// [is] and a token of the kind: true with it read; else the syntax error and the token pushed back.
bool operand_of(int tok, int error);
std::string cut(const std::string& s, size_t n);
std::string trim_right(std::string s);
// One expression's text, alone; with quotes the literals keep theirs, and with is an "is"
// or "are" before it is passed over.
std::string expression_text(bool for_display, bool quotes = true, bool is = false);
// A position after "@": true with the row and column.
bool read_position(int* row, int* col);
// A whole number token: true with its value.
bool whole_number(int* value);
// A picture in picture mode: its text and size word (0 when not a valid picture).
void read_picture(std::string* text, uint16_t* size);
// The attribute bit of the current keyword, 0 for none.
int attribute_bit();
// An ON clause names a key: ERROR, HELP_KEY or an arrow.
bool key_name_follows();

// Items: the BEFORE/DETAIL/AFTER ordinal bookkeeping of one item: its index, or -1 when not
// made; a position on the canvas; the clauses of one item of a DISPLAY, up to the token after
// them (pushed back).
int new_item(uint16_t kind);
bool inside_canvas(int row, int col);
void display_item_clauses(int* row, int* col, bool* has_row, int* attrs, std::string* picture, uint16_t* pic_size,
                          bool* by_column);
// The statement the search looks for: `stmt` of this kind in one of its sections; found then.
bool search_hit(int kind, int stmt);
// Counts one more statement with the counter: its number, or 0 when it is the one the search
// for the kind looks for.
int counted_stmt(int counter, int kind);

}  // namespace painter::parser_parts
