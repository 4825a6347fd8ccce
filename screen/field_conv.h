// Converting a value from one field type to another, and clearing fields to their empty value.
#pragma once

#include <cstdint>

// Empties the expression stack, pushes the source value and pops it into the destination: a
// number takes the destination's storage form, a text is copied and padded by its rules.
void fld_convert(const void* source, uint16_t source_size, uint16_t source_type, void* destination,
                 uint16_t destination_size, uint16_t destination_type);

// Clears `occurs` consecutive values (1 when 0 or less) of the size word: type 'A' with
// blanks, 'F' with floating zeros, 'Z' with '0' characters (these return 1), any other type
// with zero bytes (returns 0).
int fld_blank(void* field, uint16_t size, uint16_t type, int occurs);
