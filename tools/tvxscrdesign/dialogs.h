// What the painter's item dialogs share: default and expanded pictures, attribute letters,
// position texts, the quoting of help texts, the message box, the explanation windows, the
// renumbering of the objects after the painted one, canvas spans and the display settings form.
#pragma once

#include <cstdint>
#include <string>

struct scr_window;

namespace painter {

// The default picture of a value (size word, type letter), from the clause buffer's picture
// when one was entered (lower-cased in place): "?" when that picture does not compile.
std::string default_picture(uint16_t size, int type, bool expanded);
// The picture with every repeat count written out: 9(3),9(3) gives 999,999.
std::string expand_picture(const std::string& picture);
// "@" row+1 "," col+1 for canvas positions (0-based, the object's offsets taken off).
std::string put_position(int row, int col);
// A help text as a 4GL text expression: false (the text left alone) when it cannot be made one,
// as when it holds both quote characters.
bool quote_text(std::string& text);
// The text without its enclosing quotes: a leading quote and the last one of the same kind with
// what follows it are removed.
std::string strip_quotes(const std::string& text);
// The attribute bits of the letters (either case), or -1 when a letter is not one of BDLUIFK.
int attr_bits(const std::string& letters);
// The attribute letters of the bits, in the order B D L U I K F.
std::string attr_letters(int bits);
// The attribute words of the bits for a statement ("bold dim " ...).
std::string attr_keywords(int bits);
// Entry-field check of attribute letters (0 accepted, -1 refused with message 19106).
int check_attr_letters(char* text);
// Reads attribute letters on the status row of the paint window at (row, col), showing `bits`
// first: the new bits in *bits; the count of letters read, or the negative key that ended it.
int enter_attr_letters(scr_window* window, int row, int col, int* bits);
// The message box of the dialogs (title message 19087).
void show_message(const char* text);
// The explanation windows of the attribute and section letters.
void show_attr_help();
void show_section_help();
// The actual picture of the value being edited (short form); nothing while its name or
// expression is still empty.
void show_picture_help(uint16_t size, int type, bool empty);
// Renumbers the objects after the painted one: mode 1 adds n, -1 takes n off, 0 makes the first
// of them start at line n. 0 when there is none.
int shift_obj_lines(int n, int mode);
// Canvas spans of the run of equal codes at (row, col), 0-based.
int span_start(int row, int col);
int span_end(int row, int col);
// Positions from the item at (row, col) (or col when empty) rightwards that are empty or hold
// `cell`: the room a display text may take there.
int free_span(int row, int col, uint16_t cell);
// The display settings form ("P"): false when it was cancelled; else the four settings.
bool options_form(int* show_attrs, int* show_pictures, int* verbose, int* show_length);
// 0 for "Y"/"N" (either case) or empty, else -1 after the message: the yes/no field check.
int check_yes_no(char* text);

}  // namespace painter
