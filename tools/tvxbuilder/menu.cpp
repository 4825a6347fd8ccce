// Menu generation: stored option and statement lines and the menu writer.
#include "tools/tvxbuilder/menu.h"

#include "tools/tvxbuilder/generate.h"
#include "tools/tvxbuilder/messages.h"

namespace builder {

namespace {

// Appends the lines when they fit the table.
bool store(menu_text& m, const std::vector<std::string>& add) {
    // The size is tested before the insert, so a refused addition leaves no part of itself in the
    // table. With 298 lines stored, two more still fit and make 300, while three are refused.
    if (m.lines.size() + add.size() > static_cast<size_t>(MENU_MAX_LINES)) {
        m.error = msg(MSG_MENU_FULL);
        return false;
    }
    m.lines.insert(m.lines.end(), add.begin(), add.end());
    return true;
}

// Puts the literal form of the text in `out`. When quote_literal refuses it, the message and the
// text go to m.error, and the caller returns before it stores a line.
bool quoted(menu_text& m, const std::string& text, std::string& out) {
    if (quote_literal(text, out)) return true;
    m.error = std::string(msg(MSG_BOTH_QUOTES)) + " " + text;
    return false;
}

}  // namespace

bool menu_add_option(menu_text& m, const std::string& text, int security, const std::string& help) {
    std::vector<std::string> add;
    std::string q;
    if (!quoted(m, text, q)) return false;
    // The line end is left out on purpose: write_menu adds the position, which depends on the
    // final number of options.
    add.push_back("\toption " + q);
    if (security > 0) add.push_back("\t\tsecurity " + std::to_string(security) + "\n");
    if (!help.empty()) {
        if (!quoted(m, help, q)) return false;
        add.push_back("\t\thelp " + q + "\n");
    }
    add.push_back("\n");
    return store(m, add);
}

bool menu_add_run(menu_text& m, char type, const std::string& name, const std::string& home, bool background,
                  const std::string& parameters) {
    std::vector<std::string> add;
    std::string q;
    // Every type other than 'C' and 'S' is written as an enquiry.
    const char* word = type == 'C' ? "\t\tcommand " : type == 'S' ? "\t\tspl " : "\t\tenquiry ";
    if (!quoted(m, name, q)) return false;
    add.push_back(word + q + "\n");
    if (!home.empty()) {
        if (!quoted(m, home, q)) return false;
        add.push_back("\t\t\thome " + q + "\n");
    }
    if (background) add.push_back("\t\t\tbackground\n");
    if (!parameters.empty()) {
        add.push_back("\t\t\tparameters are\n");
        add.push_back("\t\t\t" + parameters + "\n");
    }
    return store(m, add);
}

bool menu_add_do(menu_text& m, const std::string& name, unsigned modes) {
    std::string line = "\t\tdo " + name;
    // Several modes may be set together. The words come out in this fixed order, and modes without
    // one of these bits give a plain "do" line.
    if (modes & SM_ENTRY) line += " entry";
    if (modes & SM_CORRECT) line += " correct";
    if (modes & SM_REMOVE) line += " remove";
    if (modes & SM_SEARCH) line += " search";
    if (modes & SM_SAME) line += " same";
    return store(m, {line + "\n", "\t\trefresh\n"});
}

bool menu_add_other(menu_text& m, const std::vector<std::string>& lines) {
    std::vector<std::string> add;
    for (const std::string& l : lines)
        if (!l.empty()) add.push_back("\t\t" + l + "\n");
    return store(m, add);
}

void menu_keep_option(menu_text& m) { m.n_options++; }

// Can only shorten the table: a mark at or past the end changes nothing. n_options is not touched,
// so an option already counted by menu_keep_option must not be dropped here.
void menu_drop_to(menu_text& m, size_t mark) {
    if (mark < m.lines.size()) m.lines.resize(mark);
}

// Up to 9 options stand in one column on every second row, up to 18 in two such columns, and more
// in two columns on every row. For n = 11 last_row is 14: rows 4 to 14 hold six options, and the
// other five start again at row 4, column 42.
option_layout layout_options(int n) {
    option_layout l;
    int col, first_row, step, last_row, right;
    if (n <= 9) {
        col = 20, first_row = 4, step = 2, last_row = 2 * n + 3, right = 59;
    } else if (n <= 18) {
        col = 3, first_row = 4, step = 2, last_row = n + 3, right = 79;
    } else {
        col = 3, first_row = 3, step = 1, last_row = n / 2 + 3, right = 79;
    }
    int row = first_row, c = col;
    for (int i = 0; i < n; i++) {
        if (row > last_row) {
            row = first_row;
            c += 39;
        }
        l.positions.push_back(" @" + std::to_string(row) + "," + std::to_string(c) + "\n");
        row += step;
    }
    l.box_from = at_text(first_row - 1, col - 2);
    l.box_to = at_text(last_row + 1, right);
    return l;
}

std::string write_menu(const menu_text& m) {
    std::string out = "\nmenu " + m.name + "\n\nbefore\n\tclear\n";
    if (!m.heading.empty()) {
        std::string q;
        quote_literal(m.heading, q);
        // Centres the heading on column 40: one of 10 characters starts at column 35.
        out += "\tdisplay " + q + " " + at_text(1, 40 - static_cast<int>(m.heading.size()) / 2) + " inverse\n";
    }
    option_layout l = layout_options(m.n_options);
    out += "\tdisplay box " + l.box_from + " to " + l.box_to + "\n";
    out += "detail";
    size_t option = 0;
    for (const std::string& line : m.lines) {
        // An option line has 'o' right after its first tab, while statement lines start with at
        // least two tabs. The size test keeps the bare "\n" lines out of the comparison.
        if (line.size() > 1 && line[1] == 'o') {
            out += "\n" + line + (option < l.positions.size() ? l.positions[option] : std::string("\n"));
            option++;
        } else {
            out += line;
        }
    }
    out += "\tconfirm auto\n\tconfirmed\n\tend\n";
    return out;
}

}  // namespace builder
