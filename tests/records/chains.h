// Stand-in chains for tests of statements that run operation chains: each chain offset is
// given a function that plays what the compiled chain would do (push a value, record that it
// ran, stop at an operation). chain_run_ops, which the test program installs as the engine's
// run_ops, calls them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/expr_stack.h"

// The function of a chain: 0 when the chain ran to its end, else the offset it stopped at.
using chain_fn = std::function<int()>;

void chain_define(uint32_t chain, chain_fn fn);
int chain_run_ops(uint32_t chain);
void chains_clear();
// What the chains noted as they ran, in order.
extern std::vector<std::string> chain_log;

// Helpers for chain functions: leave a value on the expression stack.
void chain_push_text(const std::string& text);
void chain_push_number(double value);
