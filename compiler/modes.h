// Screen modes: the built-in modes, the MODE statement, look-ups by name and the default mode
// lists that entries without an ALLOW clause receive at the end of a compilation.
#pragma once

#include <cstdint>

// The 14 built-in modes at the head of the program's mode list.
void add_builtin_modes();
// The MODE (MODES) statement; the keyword has been read.
int compile_mode();
// The mode record of that name; unknown: syntax error 88 and a new record at the head of the
// list. Adds the mode's contribution to the block's compile-time mode flags.
uint32_t need_mode(const char* name);
// The mode record of that name, -1 for "show" when it has no record, else 0.
int32_t find_mode(const char* name);
// Appends the mode to a list of mode reference nodes unless the list holds it already.
void allow_mode(unsigned char* list_head, const char* name);
// Removes the mode of that name from a list of mode reference nodes.
void disallow_mode(unsigned char* list_head, const char* name);
// End of compilation: the default modes of every entry whose mode list is empty.
void add_default_modes();
// A chain of one translatable text item of the kind ('N' prompt, 'H' help ...) for the text.
uint32_t text_item_chain(const char* text, char kind);
