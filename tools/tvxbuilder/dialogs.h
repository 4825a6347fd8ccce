// The generator's dialog fields: every dialog asks its values with these routines, so that Up
// or Left goes back, Escape or Page Up leaves, and End or Page Down takes the rest of the
// defaults.
#pragma once

#include <cstdint>
#include <string>

struct scr_window;

namespace builder {

struct dialog_state {
    bool accept_rest = false;  // End or Page Down: the fields take their defaults
    bool retry = false;        // the answer was refused: the field waits even with accept_rest
    std::string answer;        // the last answer
};
extern dialog_state dlg;

// Whether the key leaves a dialog (Escape or Page Up).
bool is_leave(int key);

// A message box of the generator.
void show_box(const std::string& text);

// An untitled window below `parent`; null when it cannot be made, which the status line says.
scr_window* dialog_window(scr_window* parent, int height, int width, int row, int col);

// The length of the answer, -7 for Up or Left, or -1 / -2 (Escape, Page Up).
// Set while a browser list or the index-number window is active: the help key then reaches
// it as its own key (input_required returns it).
extern bool browser_active;

int input_required(scr_window* w, int row, int col, int length, const std::string& def);
int input_optional(scr_window* w, int row, int col, int length, const std::string& def);
// 1 yes, 0 no, -7, -1 or -2.
int ask_yes_no(scr_window* w, int row, int col, int def);
// A valid 4GL name folded to lower case into `name`: 1, -7 (unless back is refused) or the
// leaving key.
int ask_name(scr_window* w, int row, int col, bool allow_back, std::string& name);
// Mode letters into `modes`; `same` allows M.
int ask_modes(scr_window* w, int row, int col, bool same, uint32_t& modes, int legend_row_offset = 0);
// The corners of a window: 1, -7 or the leaving key.
int ask_window(scr_window* w, int row, int col, int& from_row, int& from_col, int& to_row, int& to_col);

}  // namespace builder
