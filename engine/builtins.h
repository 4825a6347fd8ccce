// The built-in function dispatcher over the table of built-in codes (format/builtin_codes.h),
// and the temporary text arena.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/builtin_codes.h"

// The engine has a run-time body for the code: a code of the table that is not one of those the
// compiler resolves itself (the aggregates, char, col_no, row_no).
bool bi_has_body(int code);

// Runs built-in code with argc values on the expression stack; the result replaces them.
void bi_dispatch(int code, int argc);
// The built-ins of one family: consume argc arguments, leave one result.
using bi_fn = void (*)(int code, int argc);
// The function that serves a code, or null while its family is not built (the call then ends
// the program).
bi_fn bi_family(int code);

// Replaces the argc arguments by a neutral result of the code's declared type (0 or "").
void bi_neutral_result(int code, int argc);

// Temporary texts: valid until tmp_reset, which the screen loops call after each chain.
char* tmp_alloc(size_t length);
void tmp_reset();
// Bytes served since the last reset (for tests).
size_t tmp_in_use();
