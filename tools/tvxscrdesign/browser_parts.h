// What the object browser and the field browser of the screen painter share: the two-column
// lists and their drawing and moves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/menu.h"
#include "screen/screen.h"
#include "tools/tvxscrdesign/browser.h"

namespace painter::browser_parts {

constexpr int PAGE = 24, COL_ROWS = 12;

int count(const browse_list& l);
bool holds(const browse_list& l, int row, int col);
std::string upper(std::string s);
void put(scr_window* w, uint32_t flags, int row, int col, const std::string& text, int width);
// The objects read for display only since the last painting: their entries show "*".
extern std::vector<std::string> displayed;
bool was_displayed(const std::string& name);
void go_to_entry(browse_list& l, int i);
// The pane's answer as a command code: a button's code, 0 for Enter (and a double click on an
// entry), or the key (negative) that is no command.
int pane_command(scr_window* w, menu_item* pane, int count, browse_list& l, bool* moved);
// The object list's commands on its current entry: 0 select, 'p' paint, 'e' edit, 'o' order,
// 'u' unorder, 'v' verbose, 's' spool, 'd' display, or the negative key that left the list.
int object_browser(scr_window* w, browse_list& l);

}  // namespace painter::browser_parts
