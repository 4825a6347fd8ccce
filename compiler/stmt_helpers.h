// Small helpers the statement compilers share: name classification and type checks.
#pragma once

#include <cstdint>

// Classifies an identifier and folds it to lower case in place: 0 valid, 1 empty, 2 a character
// other than letters, digits, '_', '-', '$' and '%', 3 no letter, 4 reserved.
int check_name(char* name);
// Whether a size word fits a declared type letter.
bool is_type(uint16_t size, int letter);
// Character positions a value of the type letter and size word occupies on the screen or in
// print; `sign_flag` '1' adds one position for a sign.
int field_width(int type, uint16_t size, int sign_flag);
