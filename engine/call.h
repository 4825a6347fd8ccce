// Running other programs: CALL in the same process (a new program level) or as a child
// engine, COMMAND and QUERY as children, and the values a called program returns.
#pragma once

#include <cstdint>

// Thrown by tidy_up in a level created by CALL: the call's recovery point catches it and the
// calling program goes on.
struct level_unwind {};

// The interpreter's entry for the command, call and query operations: the offset to go on from.
uint32_t run_call_op(uint32_t current, const unsigned char* op, int opcode);

int call_program(uint32_t block, uint32_t error_block_end);
int spawn_program(int opcode, uint32_t block, uint32_t error_block_end);
// Stores returned values into the RETURNING fields, from a vector of texts or from a file.
void return_values(uint32_t list, char** values, const char* file);
// 1 on success, 0 on failure (errno 2 for an empty path).
int change_dir(const char* path);
