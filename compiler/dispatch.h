// The statement dispatcher's entry points that the statement compilers call.
#pragma once

#include <cstdint>

// Compiles the open source into the operation and data areas.
void compile_program();
// Dispatches on the current token; negative after an error.
int compile_statement();
// The prologue of executable statements: 0, or -1 when no block is open.
int begin_statement(int flag);
