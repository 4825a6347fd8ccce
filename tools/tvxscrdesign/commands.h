// Paint mode: the command loop over single keys with counts and two-step commands, the cursor
// motions, the block move and the display settings.
#pragma once

namespace painter {

// The command loop of the session: 1 after "Z" typed twice, else the negative key (-1 .. -6)
// that ended it.
int paint_command();
// Clears the status line and shows the text there.
void paint_msg(const char* text);
void cursor_up();
void cursor_down();
void cursor_left();
void cursor_right();
void cursor_newline();
// To the next (+1) or previous (-1) position that holds another item, in reading order.
void next_item(int direction);
// The mouse position becomes the cursor when it lies within the canvas: 1, else 0.
int cursor_to_mouse();

}  // namespace painter
