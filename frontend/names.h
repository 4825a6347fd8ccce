// The language's rules for names and display widths, shared by the compiler and the tools that
// read sources and query definitions.
#pragma once

#include <cstdint>

// Classifies an identifier and folds it to lower case in place: 0 valid, 1 empty, 2 a character
// other than letters, digits, '_', '-', '$' and '%', 3 no letter, 4 reserved (a keyword or a date).
int check_name(char* name);
// Character positions a value of the type letter and size word occupies on the screen or in
// print; `sign_flag` '1' adds one position for a sign.
int field_width(int type, uint16_t size, int sign_flag);
