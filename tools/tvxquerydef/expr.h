// The expression builder of the tool: a step machine that offers, at each point, only the
// choices that may follow what was already chosen, and builds the expression text on fifteen
// result lines. The machine talks to the developer through expr_ui, so the screens and the
// tests each supply their own.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

enum : int {
    EXPR_LINES = 15,
    EXPR_LINE_TEXT = 42,   // text columns of one result line
    EXPR_MAX_STEPS = 300,
    EXPR_MAX_TEXT = 288,   // the longest collected text
    EXPR_GO_BACK = 113,
    EXPR_CANCEL = 114,
    EXPR_FINISH = 115,
};

// The start codes of the front ends.
enum : int { EXPR_START_CONDITION = 0, EXPR_START_CONCAT = -1, EXPR_START_ARITH = -2, EXPR_START_IN = -3,
             EXPR_START_CALC = -4 };

struct expr_ctx;

// What a step asks of the developer. Each answer: 1 given (text in `out`), 0 back (Escape or
// Back), 3 cancel (the builder ends without a result).
struct expr_ui {
    // The menu of the number given with the item codes offered: the chosen code, -1 for Go Back
    // or Escape, EXPR_CANCEL for a confirmed Cancel.
    std::function<int(expr_ctx&, int menu, const std::vector<int>& codes)> menu;
    std::function<int(expr_ctx&, std::string& out)> field;
    // A literal, offered `removed`; `out` the value as typed (checked by the builder).
    std::function<int(expr_ctx&, const std::string& removed, std::string& out)> literal;
    // The dialogs of the INPUT attributes (29), the SUBSTRING (30, 217), CONCAT (31, 218), ABS
    // (33, 219) arguments and the IN list (34); `removed` the text a Go Back took off.
    std::function<int(expr_ctx&, int code, const std::string& removed, std::string& out)> dialog;
    std::function<void(const char* message)> message;
    // The result lines changed.
    std::function<void(expr_ctx&)> show;
};

struct expr_step_slot {
    int code = 0;
    int line = -1, col = 0;  // where the step's text begins; line -1 no text
};

struct expr_ctx {
    bool forward = true;
    int depth = 0;
    std::vector<expr_step_slot> steps;
    std::string removed;
    int current = 0;
    std::array<std::string, EXPR_LINES> lines;
    char type = 0;  // the expression type letter
    int start = 0;
    bool resume = false;  // going back landed on an operand that keeps its text
    bool out_of_space = false;
    expr_ui* ui = nullptr;
};

bool expr_string_type(char type);
// The keyword text of a step code; empty for none.
const char* expr_keyword(int code);
// The codes the menu of that number offers for the type (Go Back and Cancel not included).
std::vector<int> expr_menu_codes(int menu, char type);
// The state machine: forward, the next code after the top step; going back, the step retaken.
// -1 go back, EXPR_CANCEL cancel.
int expr_step(expr_ctx& c, int code);
// Appends a step's text to the result: 1, or 0 out of space (reported).
int expr_append_text(expr_ctx& c, const std::string& text);
// Joins the result lines: false (and `out` empty) when too long.
bool expr_collect(const expr_ctx& c, std::string& out);
// The whole builder from the start code: true with the text in `out`, false abandoned.
bool expr_run(expr_ctx& c, int start, std::string& out);

// Text routines.
void text_trim(std::string& s);
std::string text_quote(std::string s);
bool is_integer_text(std::string s);
// A literal checked for the type: 1 valid (`out` the text to append), 0 refused (`message` set).
int expr_literal_check(char type, const std::string& typed, std::string& out, int& message);
