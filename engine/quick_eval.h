// A shortcut for the commonest value chains: fields named without object or subscript, numeric
// literals, arithmetic and one plain comparison, computed on doubles without the expression
// stack. It gives the stack's result exactly, or declines without any effect so that the caller
// runs the chain through run_ops. Each chain is decoded once per loaded table (see
// quick_eval.cpp); the table image is only read.
#pragma once

#include <cstdint>

struct prog_ctx;

// The one number the chain leaves, when the chain is of the kinds above and the expression
// stack is empty; false otherwise (nothing has been done then).
bool quick_number(uint32_t chain, double* out);

// Frees the chains decoded from the table (when it is unloaded or replaced).
void quick_chains_free(prog_ctx* t);
