// The compiler window of window mode: title, program line and the diagnostic rows.
#pragma once

struct scr_window;
extern scr_window* compile_window;  // null in line mode

// Opens the screen and creates the window with its title and box; installs the diagnostic
// window operations.
void open_compile_window();
// Clears the rows below the title and shows "Program : " with the file name.
void show_program_line(const char* file);
// Prints a text at column 5 of the next diagnostic row (turning a page when needed).
void window_line(const char* text);
