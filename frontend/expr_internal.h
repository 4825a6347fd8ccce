// Shared between the expression compiler's files.
#pragma once

#include <cstdint>

#include "foundation/keywords.h"
#include "frontend/emit.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"

// Whether a token is the keyword kw (names, literals, raw words and the end never are).
inline bool token_is_kw(int32_t t, int kw) {
    return t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER && t != TOK_DATE && t != TOK_TIME &&
           t != TOK_RAW && t != TOK_EOF && keyword_token(t) == kw;
}
// The token just read comes again from the next gettok.
inline void token_again() { lex_flags |= LEX_PUSHBACK; }

// The operator stack shared by all levels. Only push_operator and end_expr change it (and
// pop_level, which cuts it back to the level's base): statement compilers push their operators
// through push_operator so that pending operators are reduced in order.
extern int32_t oper_stack[OPER_STACK_SIZE];
extern int oper_top;  // its top index, -1 when empty

// The levels that nest_levels() gives (only emit.cpp and the expression compiler change them).
extern nest_level nest_stack[NEST_LEVELS];

void expr_type_clear();
// The type of a truth value: numeric with one digit.
void expr_type_truth();
// The current level's flag word.
uint32_t& level_flags();
// "!=" and a binary zero after a bare value; 0, or 1 for an alpha value (clause skipped).
int implicit_test();
// A literal binary zero (size word 0x2020).
void emit_binary_zero();
// A typed literal (opcode 65) of the value as a binary number of the size word.
void emit_typed(double value, uint16_t size, int letter);
// put_field_ref, then the mixed-type check of an operand.
int put_field_ref_checked(const char* name, int mode);
// The operand must not make the expression mixed: 0, or 1 after syntax error 23.
int check_mixed(int mode);
// After "{": a date, time or timestamp literal.
int datetime_literal();
// The IF_THEN_ELSE value.
int compile_if_then_else();
// The named value of a value keyword: true when the token is one (the literal is emitted).
bool compile_named_constant(int32_t token);
