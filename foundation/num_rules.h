// The rules of arithmetic and comparison on numbers, one definition for every evaluator: the
// expression stack's operators and the engine's decoded value chains both use these.
#pragma once

#include "foundation/hooks.h"

// Two numbers compared: -1, 0 or 1, equal within 2e-8.
inline int num_compare(double left, double right) {
    double d = left - right;
    return d < -2e-8 ? -1 : d > 2e-8 ? 1 : 0;
}

inline double num_add(double left, double right) { return left + right; }
inline double num_sub(double left, double right) { return left - right; }
inline double num_mul(double left, double right) { return left * right; }
inline double num_neg(double value) { return -value; }

// Division: by zero it calls the hook and leaves the dividend (*by_zero set).
inline double num_div(double left, double right, bool* by_zero) {
    if (right == 0) {
        *by_zero = true;
        if (div_zero_hook) div_zero_hook();
        return left;
    }
    *by_zero = false;
    return left / right;
}

// The remainder (sign of the left operand; the left operand itself when the right one is 0) is
// expr_remainder of foundation/expr_stack.h.
