// Name and width rules the parsers apply: the language's own (frontend/names.h) on strings.
#pragma once

#include <cstdint>
#include <string>

// 0 a valid name (folded to lower case), 1 empty, 2 a character other than letters, digits,
// '_', '-', '$', '%', 3 no letter, 4 reserved (a keyword or a date).
int enq_check_name(std::string& name);
// The display width of a value of this size word and type letter.
int enq_field_width(uint16_t size, int type);
