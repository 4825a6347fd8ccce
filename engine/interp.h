// The statement interpreter's helpers beside run_ops (declared with the engine services).
#pragma once

#include <cstdint>

// The short-circuit walk of a decided condition operand: the operation after which to go on.
uint32_t branch_target(uint32_t op, int result);
// Offset of the last statement marker passed.
extern uint32_t display_cursor;
extern int16_t sub_screen_return;
