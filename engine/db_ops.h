// The database statements of the interpreter.
#pragma once

#include <cstdint>

#include "records/nav.h"

// GET (and LOOKUP, as get_call_of reads it), or another database operation, at offset current:
// the operation after which to go on. A section of an EXTRACT that stopped leaves its operation in *stop.
uint32_t run_get(uint32_t current, const get_call& c);
uint32_t run_db_op(uint32_t current, const unsigned char* op, int opcode, int* stop);
