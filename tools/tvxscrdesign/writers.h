// The item dialogs that write statements: the confirm block, display texts, menu options,
// display expressions and accept fields. Each writes statement text into the painted object's
// lines and reads the object again, so the canvas shows what the text says.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "screen/form.h"
#include "screen/popup.h"

namespace painter {

// A pop-up form of labels and entry fields with the Accept and Correct buttons.
struct entry_form {
    std::vector<form_label> labels;
    std::vector<form_field> fields;
    std::deque<std::vector<char>> data;

    void label(int row, int col, int length, uint32_t msg, uint32_t flags = 0);
    void field(int row, int col, int width, const std::string& start, int (*check)(char*) = nullptr);
    // False when the form was cancelled.
    bool run(uint32_t title, int height, int width);
    std::string text(size_t i) const { return fields[i].data; }
    bool yes(size_t i) const;
};

// The text as a quoted literal: in double quotes, in single quotes when it holds a double one;
// false (with message 19244) when it holds both.
bool quote_literal(const std::string& text, std::string* out);

// Entry checks of the confirm form.
int check_row(char* text);
int check_col(char* text);

// "C": the PAINT CONFIRM form, then the confirm block written or brought in line with it.
void edit_confirm();
// A new confirm block from pm.confirm in front of line `at`; false when the prompt cannot be
// written as a literal.
bool write_confirm_stmt(int at);
// The existing block whose "confirm" stands at (line, col) brought in line with pm.confirm
// clause by clause; other text of the block stays.
bool update_confirm_stmt(int line, int col);

// "I", "i", "c", "r" (and "x" on a text): adds a display text at the cursor or changes the one
// under it; -1 when nothing was done.
int add_display_text();
// "m" on an empty position of a menu adds an option, on an option changes it.
void add_menu_option();
void modify_menu_option();
// "e" on an empty position adds a display expression (prefill: the field name given), on an
// expression changes it.
void add_display_expr(const std::string& prefill);
int modify_display_expr();
// "f" on an accept field changes it; add_accept_field adds one for the name at the cursor.
int modify_accept_field();
void add_accept_field(const std::string& name, int subscript);
// "[n]" after a field's name ("[]" for 0, nothing for none).
std::string subscript_text(int subscript);
// The help line of a dictionary field into cl.help: the rest of the first line of the field's
// documentation (kind 3) whose first word begins with "help"; "Can't access field" on the
// status line when the dictionary has no such field.
void dict_help_line(const std::string& name);

}  // namespace painter
