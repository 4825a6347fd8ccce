// Control-flow and assignment statements.
#pragma once

#include <cstdint>

// IF, WHILE, REPEAT, FOR, SWITCH and SET are declared with the other statement compilers
// (compiler/statements.h); put_field_ref with the expression compiler's hooks.

// SET (in_for false), or the initial assignment of FOR (in_for true): then the offset of the
// assign operation, 0 after an error.
int compile_assignment(bool in_for);
