// The database statements of the interpreter.
#pragma once

#include <cstdint>

// GET (and LOOKUP), or another database operation, at offset current: the operation after which
// to go on. A section of an EXTRACT that stopped leaves its operation in *stop.
uint32_t run_get(uint32_t current, const unsigned char* op);
uint32_t run_db_op(uint32_t current, const unsigned char* op, int opcode, int* stop);
