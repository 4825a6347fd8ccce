// The calling convention of the built-in routines, shared by their families: where the arguments
// stand on the expression stack and how a result replaces them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/builtins.h"
#include "foundation/expr_stack.h"
#include "foundation/value.h"

namespace bi_call {

constexpr size_t TEXT_MAX = 0x07FF;  // the longest text a size word can carry

// The slot of argument i of argc (0 = the first).
inline int slot(int argc, int i = 0) { return expr_stack.top - argc + 1 + i; }

// The argument i as a number (0 when it is missing).
inline double number_arg(int argc, int i) {
    int s = slot(argc, i);
    return s >= 0 ? expr_stack.value[s].number : 0.0;
}

// The slot of the first argument, where the result goes; a stack out of its bounds ends the
// program as a damaged table does.
inline int first_slot(int argc) {
    int at = slot(argc);
    if (at >= EXPR_STACK_SIZE) ops_stack_overflow();
    if (at < 0) ops_table_error();
    return at;
}

// Replaces the arguments by the result: the stack ends with it on top (a call without arguments
// puts its result in the first slot).
inline int result_slot(int argc) {
    int s = slot(argc);
    if (s >= EXPR_STACK_SIZE) ops_stack_overflow();
    if (s < 0) s = 0;
    expr_stack.top = s;
    return s;
}

inline void result_number(int argc, double value, uint16_t size, uint16_t type = 'N') {
    int s = result_slot(argc);
    expr_stack.value[s].number = value;
    expr_stack.size[s] = size;
    expr_stack.type[s] = type;
}

// Results placed at a slot found with first_slot.
inline void put_number(int at, double v, uint16_t size = FLD_STACK_NUMBER, uint16_t type = 'N') {
    expr_stack.value[at].number = v;
    expr_stack.size[at] = size;
    expr_stack.type[at] = type;
    expr_stack.top = at;
}

// Results that the table gives as a 16-bit storage form: the value that form holds.
inline void put_u16(int at, long v) { put_number(at, static_cast<uint16_t>(v)); }
inline void put_s16(int at, long v) { put_number(at, static_cast<int16_t>(v)); }

inline void put_text(int at, const char* text, size_t length, uint16_t type = 'A') {
    expr_stack.value[at].text = text;
    expr_stack.size[at] = static_cast<uint16_t>(length < TEXT_MAX ? length : TEXT_MAX);
    expr_stack.type[at] = type;
    expr_stack.top = at;
}

// A copy of the text in the temporary arena.
inline void put_arena_text(int at, const char* text, size_t length, uint16_t type = 'A') {
    if (length > TEXT_MAX) length = TEXT_MAX;
    char* copy = tmp_alloc(length ? length : 1);
    if (length) std::memcpy(copy, text, length);
    put_text(at, copy, length, type);
}
// A copy of a NUL-terminated text in the arena; null gives the empty text.
inline void put_arena_c_text(int at, const char* text) {
    if (text)
        put_arena_text(at, text, std::strlen(text));
    else
        put_text(at, "", 0);
}

}  // namespace bi_call
