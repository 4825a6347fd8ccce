// Least form until the real ones land: stored numbers to double and value comparison.
#pragma once

// Converts the stored number at addr, described by the size word, into *out.
void fld_to_double(const void* addr, int size, double* out);

// Numbers (addresses of doubles, numeric size words): -1, 0 or 1 with a tolerance of 2e-8.
// Texts: the sign of the padded text comparison.
int value_compare(const void* left, const void* right, int left_size, int right_size);
