// Control-flow and assignment statements.
#pragma once

#include <cstdint>

int compile_if();
int compile_while();
int compile_repeat();
int compile_for();
int compile_switch();
// SET (in_for false), or the initial assignment of FOR (in_for true): then the offset of the
// assign operation, 0 after an error.
int compile_set(bool in_for);
// Emits a field reference for the expression compiler: 0, or non-zero after an error.
int put_field_ref(const char* name);
// A subscript [n] after a field name, compiled against the field's occurrences: the chain,
// 0 when none follows; -1 after an error.
int64_t field_subscript(uint16_t occurs);
