// The program generator's main routine: options, the target file, and the screen, procedure
// and menu additions.
#pragma once

#include <string>

namespace builder {

int builder_main(int argc, char** argv);
// The program's end: settles the status line, closes the screen and the dictionaries.
[[noreturn]] void end_builder(int code);

// The target file dialog ("Procedure addition" for the conversions): 1 when a file is open for
// appending, 0 when the user left.
int ask_target();
// Appends to the open target file; false (with a message) when it cannot be written whole.
bool append_target(const std::string& text);
void close_target();
// The name of the target file.
const std::string& target_name_in_use();

}  // namespace builder
