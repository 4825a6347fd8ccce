// The general conversions between stored numbers and doubles, without the shortcuts that
// fld_to_double and double_to_fld take for common forms. They give the same results; tests
// compare the two.
#pragma once

#include <cstdint>

void fld_to_double_general(const void* stored, uint16_t size, double* out);
void double_to_fld_general(const double* value, uint16_t size, void* stored);
void native_to_double_general(const void* host, uint16_t size, double* out);
void double_to_native_general(const double* value, uint16_t size, void* host);
