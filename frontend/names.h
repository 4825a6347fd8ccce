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
// Completes a field definition that gives only a type letter or only a size word: a size word
// alone makes 'N' (numeric forms) or 'A'; a type alone gets 40 characters for 'A' and 'S', the
// date size word for 'D', the default numeric size word otherwise. false when it has neither.
bool complete_field_type(char* type, uint16_t* size);
