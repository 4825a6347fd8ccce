// The expression builder's front ends and the screens its steps and dialogs share.
#pragma once

#include <string>
#include <vector>

struct expr_ctx;

// The calculation wizard: the expression in `out`; `type` the expression type, asked when 0.
bool calc_wizard(std::string& out, char& type);
// One condition (relation and value) on the field of the type given.
bool criterion_builder(const std::string& field, char type, std::string& out);
bool numeric_expr_builder(const char* example, char type, std::string& out);
bool concat_string_builder(char type, std::string& out);
bool in_value_builder(char type, std::string& out);

// A field of the field choices that suits the type (`only_alpha`: a string type takes only "A"
// fields): 1 picked, 0 back, 3 cancel.
int expr_pick_field(char type, bool only_alpha, int rows, int cols, int row, int col, int pane_col, int button_col,
                    std::string& out);
// The INPUT VALUE entry line, offering a text: 1 entered, 0 escaped.
int literal_entry(const std::string& offered, std::string& out);
// Alpha, Numeric, Time or Date: "A", "N", "T", "D", or 0.
char expr_type_dialog();
// The argument dialogs of a builder step: 1 with the text, 0 back.
int expr_dialog(expr_ctx& c, int code, const std::string& removed, std::string& out);
// A CONCAT ("C", parentheses) or IN ("I", braces) list text taken apart into its items.
std::vector<std::string> list_text_split(const std::string& text, char kind);
// The fields of a previous INPUT VALUE text (read back in upper case).
void input_attrs_parse(std::string text, std::string& prompt, std::string& help, std::string& letter,
                       std::string& justify);
// A SUBSTRING argument text taken apart at its first two commas.
void substring_args_split(std::string text, std::string& string, std::string& from, std::string& to);
