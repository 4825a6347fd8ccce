// The paint commands that place, move and remove items without an item dialog: boxes, the
// transfer and swap of items, text attributes, and the opening and removing of rows.
#pragma once

#include <cstdint>
#include <string>

namespace painter {

// The box's outline positions in the canvas layer of the moment: claimed where empty, or
// released where they hold the box.
void box_mark(int index);
void box_unmark(int index);
void draw_box_outline(int index);
void erase_box_outline(int top, int bottom, int left, int right);
// "B": the first corner, then (while box_pending) the second, which writes the BOX statement.
void add_box();
void finish_box();
// "t" on a box: the corner nearest the cursor is taken; "t"/"T" again puts it at the cursor.
// "dd" on a box (remove 1) deletes it and its statement.
void move_box_corner(int remove);
void finish_corner_move();
// "t" on an item, then "t" at its new place.
void transfer_item();
void finish_transfer();
// "s" on an item, then "s" on the other.
void swap_items();
void finish_swap();
// "a" on a display text.
void text_attributes();
// "O"/"o": count empty rows at / below the cursor row.
void open_rows(int key);
// "R": the cursor row removed, with the statements of the items on it.
void remove_rows();
// "dd" on an item other than a box: its statement (or its DISPLAY item) deleted.
void delete_item_at_cursor();
// The first column of the run of equal codes at the cursor.
int item_first_col();
// The reader where a statement of the object's before section goes (a "before" line is made
// when there is none); and where one of its detail section goes (before "confirm", "after" or
// the object's end). The place as a line and column of the object's text.
void seek_before_end(int* line, int* col);
void seek_detail_end(int* line, int* col);
// Inserts a line of text in front of line `at` of the object (at its end when past the last);
// the objects after it move down a line.
void insert_line(int at, const std::string& text);
// Reads the object again after its text changed and asks for the canvas to be drawn.
void reread();

}  // namespace painter
