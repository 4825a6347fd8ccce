// What the parts of the paint editor share: the window's rows, the cursor moves and drawing,
// the line entries and dialogs, and the commands the keys run.
#pragma once

#include <cstdint>
#include <string>

struct scr_window;

namespace rptpaint {

constexpr int VIEW_ROWS = 22;
constexpr int STATUS_ROW = 22;
constexpr uint32_t HIGHLIGHT = 0x20;

// Shows a message, or the catalogue message of that number.
void message(const char* text);
void message_n(int number);

// The canvas and status line drawn again; the view moved to show the cursor.
void redraw();
void fit_view();
void move_left();
void move_right();
void move_up();
void move_down();

// Reads a field: its length, or a negative key (the text stays as it was). `moved_by`, when
// given, gets the end-key indicator of a key that kept the typing (MOVE_BY_END for F4/End or
// Page Down, MOVE_BY_DOWN for Down), 0 for Enter.
int line_entry(scr_window* w, int row, int col, int width, std::string& text, int* moved_by = nullptr);
// The attribute letter entry: the bits, or the negative key that ended it; `moved_by` as for
// line_entry.
int attr_entry(scr_window* w, int row, int col, int current, int* moved_by = nullptr);

// The commands on the item at the cursor.
void add_expression(const std::string& prefill);
void modify_expression();
void insert_text(int count);
void edit_statement();
void within_section();
// True while the field browser chooses a field (the help key is not the painter's then).
extern bool browsing;
void field_browser();

// The painting of the loaded section until it ends: the loop's result.
int paint_session();

}  // namespace rptpaint
