// Least form until the real one lands: text comparison of key values.
#pragma once

// Compares two texts as the padded comparison does (trailing blanks and control characters
// make no difference; a NUL ends a text; length -1 = up to the terminator).
int str_collate_cmp(const char* left, const char* right, int left_length, int right_length);
