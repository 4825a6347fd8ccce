// The generator's utilities: starting the other tools, the help key, and the integrity-check,
// object files and file copy menus over objects chosen in the data browser.
#pragma once

#include <string>
#include <vector>

struct scr_window;

namespace builder {

// The generator's main window (the default window).
scr_window* main_window();
// The path of a program in the install's bin folder.
std::string bin(const char* program);

// Starts the program of argv (program first): mode 1 waits (searched on PATH), 2 waits with
// the screen suspended, 3 does not wait. -1 when it could not be started or ended badly, else 0.
int run_tool(int mode, const std::vector<std::string>& argv);

// The help key: -1 while a browser list is active (the key reaches the list), else the
// development menu's help file in a window, 0.
int help_key_cmd();

void integrity_check_menu();
void object_files_menu();
// `target` is the command line's target file or directory for generated conversions.
void file_copy_menu();

// The conversion procedure dialog and its writing over the chosen objects and fields.
void gen_convert_procedure(struct generation& g);

}  // namespace builder
