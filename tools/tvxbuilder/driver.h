// The program generator's main routine: options, the target file, and the screen, procedure
// and menu additions.
#pragma once

namespace builder {

int builder_main(int argc, char** argv);
// The program's end: settles the status line, closes the screen and the dictionaries.
[[noreturn]] void end_builder(int code);

}  // namespace builder
