// The expression scanner: one expression of a painter statement read as text, with what the
// canvas needs of its type: digits, decimals, the longest text and a type letter.
#pragma once

#include <cstdint>
#include <string>

namespace painter {

struct expr_desc {
    std::string text;  // each token's text and a blank; at most 511 characters
    int n_terms = 0, n_numbers = 0, n_alpha = 0;
    int int_digits = 0, decimals = 0, alpha_len = 0;
    int sign = 0;
    int type = 'N';
    double last_number = 0;
    std::string last_literal;
    char last_quote = 0;
    bool allow_in = false;
    int pos_row = 0, pos_col = 0;
};
extern expr_desc ex;

constexpr size_t EXPR_TEXT_LIMIT = 512;

// Scans one expression (the text is appended to ex.text); for_display false lets "in" be an
// operator. 0, or nonzero after an error that stopped the scan.
int scan_expr(bool for_display);
// After "@": a row and column; 1 when both gave positions (ex.pos_row, ex.pos_col).
int scan_expr_pair();
// -1 when no "[" follows, the subscript's value when it is a whole-number literal, else 0.
int scan_subscript_value();

}  // namespace painter
