// The text editor's window.
#pragma once

#include <string>

#include "utilities/tvxtext/text.h"

// Edits the buffer in the window: 1 when it is to be saved (the buffer then holds the field's
// text), 0 when nothing is saved (cancelled, or view only), -1 when the window failed.
int text_edit(const text_options& opt, std::string& buffer);

// Settles the status line and closes the screen when the program opened it (its tidy_up).
void text_close_screen();
