// The menu being generated: its options and statements as text lines in the order they will be
// written, the option layout in one to three columns, and the writer.
#pragma once

#include <string>
#include <vector>

namespace builder {

constexpr int MENU_MAX_LINES = 300;   // lines of one menu
constexpr int MENU_MAX_OPTIONS = 38;  // options of one menu

struct menu_text {
    std::string name;
    std::string heading;
    std::vector<std::string> lines;  // option lines have no line end: their position is added
    int n_options = 0;
    std::string error;               // why the last addition was refused
};

// Each addition returns false (nothing stored, the reason in `error`) when its lines would pass
// MENU_MAX_LINES or a text cannot be written as a literal.
bool menu_add_option(menu_text& m, const std::string& text, int security, const std::string& help);
// type 'C' command, 'S' 4GL program, 'E' query.
bool menu_add_run(menu_text& m, char type, const std::string& name, const std::string& home, bool background,
                  const std::string& parameters);
bool menu_add_do(menu_text& m, const std::string& name, unsigned modes);
bool menu_add_other(menu_text& m, const std::vector<std::string>& lines);
// Keeps the option just added (counts it) or drops its lines (back to `mark` lines).
void menu_keep_option(menu_text& m);
void menu_drop_to(menu_text& m, size_t mark);

// The position texts of the options and the corners of the box around them.
struct option_layout {
    std::vector<std::string> positions;  // " @row,col\n"
    std::string box_from, box_to;
};
option_layout layout_options(int n);

// The menu's statement text.
std::string write_menu(const menu_text& m);

}  // namespace builder
