// A message box shown by the run-time foundation before the screen exists (start-up warnings).
// The screen library or the shell installs the real box; until then the text goes to standard
// error, which is also the form used by programs without a display.
#pragma once

enum { BOX_WARNING = 1 };

// Shows the box with the caption and the text; icon is BOX_WARNING.
extern void (*message_box_hook)(const char* caption, const char* text, int icon);
void message_box(const char* caption, const char* text, int icon);
