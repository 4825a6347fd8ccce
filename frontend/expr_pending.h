// The expression compiler's entry points and type state that the emitter calls. Declared here
// until the expression compiler lands.
#pragma once

#include <cstdint>

// Type of the expression compiled last.
struct expr_type_state {
    uint16_t alpha;     // greatest alpha width; non-zero: the expression is alpha
    uint16_t digits;    // greatest integer digits of a numeric operand
    uint16_t decimals;  // greatest decimals
    uint16_t letter;    // type letter, 'N' by default
};
extern expr_type_state expr_type;

// Compiles a value expression at the current level: 0, or 1 after an error.
int parse_expr();
// Compiles a condition at the current level: 0, or 1 after an error.
int parse_cond();
// Closes an expression: 0, or -1 after an error.
int end_expr();
