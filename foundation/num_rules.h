// The rules of arithmetic and comparison on numbers, one definition for every evaluator: the
// expression stack's operators and the engine's decoded value chains both use these.
#pragma once

#include <cmath>
#include <cstdint>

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
        zero_division();
        return left;
    }
    *by_zero = false;
    return left / right;
}

// The remainder through fmod with its corrections: the sign of the left operand, 0 for a
// remainder within 2e-8 of the divisor; the left operand itself when the right one is 0.
inline double num_remainder_by_fmod(double left, double right) {
    double m = std::fabs(right);
    if (m == 0) return left;
    double v = std::fmod(left, m);
    if (m - v > -2e-8 && m - v < 2e-8) v = 0;
    if (left < 0 && v > 0)
        v -= m;
    else if (left >= 0 && v < 0)
        v += m;
    return v;
}

// The remainder, as num_remainder_by_fmod gives it, bit for bit.
inline double num_remainder(double left, double right) {
    double m = std::fabs(right);
    if (m == 0) return left;
    // Whole operands below 2^53: the integer remainder is fmod's exact result (zero keeps the
    // sign of the left operand), and none of the corrections below applies to it.
    if (left > -9007199254740992.0 && left < 9007199254740992.0 && m < 9007199254740992.0) {
        auto l = int64_t(left), r = int64_t(m);
        if (double(l) == left && double(r) == m) {
            int64_t rest = l % r;
            return rest ? double(rest) : std::copysign(0.0, left);
        }
    }
    return num_remainder_by_fmod(left, right);
}
