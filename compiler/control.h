// Control-flow and assignment statements.
#pragma once

#include <cstdint>

// IF, WHILE, REPEAT, FOR, SWITCH and SET are declared with the other statement compilers
// (compiler/statements.h).

// Emits a field reference for the name (push_field with its subscript): 0, or 1 after an error
// (the statement is skipped). The expression compiler's look-up of a field operand.
int put_field_ref(const char* name);

// SET (in_for false), or the initial assignment of FOR (in_for true): then the offset of the
// assign operation, 0 after an error.
int compile_assignment(bool in_for);
