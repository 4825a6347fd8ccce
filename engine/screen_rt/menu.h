// MENU procedures: the options of a menu chosen by the arrow keys, the pointer, a hot letter or
// a function key, run after an optional CONFIRM, and logged to "menu.log" when they ask for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct custom_entry;

// Runs the menu until the user leaves it; the escape state is left in the field-entry flags.
int run_menu(uint32_t proc);
// The first OPTION of the chain that is usable, not hidden, marked DEFAULT-BUTTON and whose
// DEFAULT-BUTTON value is not 0; 0 when none.
uint32_t default_option(uint32_t chain);
// The OPTION of the menu's or screen's chain (proc 0: the running one) a key chooses, searched
// circularly after `current` and ending with it. *performed: 0 only move to it, 1 perform it, 2
// perform a hidden option. Without a match the window beeps and the result is current, or 0
// with zero_when_none.
uint32_t find_option_key(uint32_t proc, uint32_t current, int key, int* performed, int zero_when_none);
// Runs the chosen option: the menu's statements before its first option, then the option's
// body (from `body` to the next OPTION). -1 for escape, 0 at the end, or where it stopped.
int run_menu_option(uint32_t proc, uint32_t record, uint32_t body);
// The text of an option record: its customised text or its own text operand, padded to the
// width (0: the screen's option width; below 1 none). Valid until the next call.
const char* menu_item_text(uint32_t record, const custom_entry* entry, int width);
// 1 when the user may use the OPTION operation: security level, WHEN condition.
int menu_option_usable(uint32_t op);
// 1 when the option record is HIDDEN (reached only by its function key).
int option_hidden(uint32_t record);

// Appends the line of the option record (its LOG text) to "lib/menu.log" below the install
// root, with the time it was chosen (local seconds) and now as the time it returned.
void log_menu(uint32_t record, uint32_t start);
// The log line: eight fields, each followed by '|', and a line feed.
std::string menu_log_line(const char* program, const char* text, const char* user, uint32_t start,
                          uint32_t end);
