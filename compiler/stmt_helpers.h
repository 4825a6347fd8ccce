// Small helpers the statement compilers share: name classification and type checks.
#pragma once

#include <cstddef>
#include <cstdint>

// Classifies an identifier and folds it to lower case in place: 0 valid, 1 empty, 2 a character
// other than letters, digits, '_', '-', '$' and '%', 3 no letter, 4 reserved.
int check_name(char* name);
// Whether a size word fits a declared type letter.
bool is_type(uint16_t size, int letter);
// Character positions a value of the type letter and size word occupies on the screen or in
// print; `sign_flag` '1' adds one position for a sign.
int field_width(int type, uint16_t size, int sign_flag);
// Whether a token ends the statement: a statement keyword or the end of the source.
bool at_statement_end(int32_t token);
// Appends a zeroed node of `size` bytes to the operation-area list whose head link is at `head`
// (each node's first three bytes link to the next); returns the new node.
unsigned char* append_node(unsigned char* head, size_t size);
