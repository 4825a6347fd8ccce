// REPORT definitions: the report being compiled, for the statements that print into it.
#pragma once
#include <cstdint>

// Offset of the descriptor of the report whose sections are being compiled, 0 outside one.
uint32_t current_report();
