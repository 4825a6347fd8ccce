// What the screen painter and the report painter share as programs: their hooks, the end a
// second close of the main frame gives, and their help file paged on the screen.
#pragma once

#include <string>

// The program hooks and key commands of a painter: every end goes through `end`, a failure's
// text is shown at once, and the field help key runs `help`.
void painter_hooks_install(void (*end)(int code), int (*help)());

// The shell's abort routine of a painter: a second close of the main frame while the painter
// runs ends it as an interrupt does.
void painter_abort(int);

enum help_paging { HELP_SHOWN, HELP_NO_FILE, HELP_NO_WINDOW };

// Pages the help file `file_name` of the install tree's bin folder in a window of the whole
// screen: `rows` lines a page from row `top`, each cut at 79 characters, and a message box
// titled `title` to acknowledge after each full page and at the end (cancelling it stops).
// *path gets the file's path for the caller's message when the file cannot be read.
help_paging page_help_file(const char* file_name, int top, int rows, const char* title, std::string* path);
