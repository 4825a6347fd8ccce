// Values pushed onto the expression stack, for calling built-ins directly.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/expr_stack.h"
#include "foundation/value.h"

// A number (a double on the stack unless size and type say otherwise).
inline void push_number(double v, uint16_t size = FLD_STACK_NUMBER, uint16_t type = 'N') {
    int at = ++expr_stack.top;
    expr_stack.value[at].number = v;
    expr_stack.size[at] = size;
    expr_stack.type[at] = type;
}

// A text ending in NUL, pointed to (not copied): it must live while the stack holds it.
inline void push_text(const char* text) {
    int at = ++expr_stack.top;
    expr_stack.value[at].text = text;
    expr_stack.size[at] = static_cast<uint16_t>(std::strlen(text));
    expr_stack.type[at] = 'A';
}
