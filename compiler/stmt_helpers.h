// Small helpers the statement compilers share: name classification and type checks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/names.h"

// Whether a size word fits a declared type letter.
bool is_type(uint16_t size, int letter);
// Whether a token ends the statement: a statement keyword or the end of the source.
bool at_statement_end(int32_t token);
// Appends a zeroed node of `size` bytes to the operation-area list whose head link is at `head`
// (each node's first three bytes link to the next); returns the new node.
unsigned char* append_node(unsigned char* head, size_t size);
