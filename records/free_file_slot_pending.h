// Least form until the real ones land: the least-used rule of the object layer.
#pragma once

#include <cstdint>

// Process-wide access counter: what is touched stores its value, then it is incremented.
extern uint32_t io_use_clock;

// Closes the least recently used file of any level: 1 when something was closed, else 0.
int free_file_slot(int tries, int database);
