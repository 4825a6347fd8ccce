// The statement interpreter: run_ops and its helpers.
#pragma once

#include <cstdint>

// Runs an operation chain; an expression chain leaves its value on top of the expression stack.
// 0 when the chain ran to its end, -1 on an error, else the offset where it stopped.
int run_ops(uint32_t chain);
// Runs a condition chain operation by operation on the expression stack: the one value it left,
// taken off (any other count of values ends the program with the error text).
double condition_on_stack(uint32_t chain, const char* error);
// Nonzero when the statement's ON ERROR list accepts the last I/O status; every status is
// accepted when the program has no such lists.
int on_error_match(uint32_t on_error);

// The short-circuit walk of a decided condition operand: the operation after which to go on.
uint32_t branch_target(uint32_t op, int result);
// Offset of the last statement marker passed.
extern uint32_t display_cursor;
extern int16_t sub_screen_return;

// One operation carried out by its opcode, for a decoded record that has no form of its own:
// the operation at *op (a jump moves *op to the operation after which execution goes on). 1 when
// the run must return *result at once, else 0.
int run_op(uint32_t* op, int* result);
// An arithmetic operator (OP_MUL to OP_NEG) on the expression stack: the two top values, or the
// top one for OP_NEG, give way to the result. Serves the engine and the query runner alike.
void arith_op(int opcode);
