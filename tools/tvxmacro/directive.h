// The directives: #define #undef #include #ifdef #ifndef #else #endif #if #line #ident, the
// conditional stack and the count of #define directives.
#pragma once

#include "tools/tvxmacro/lexer.h"

#include <cstddef>

// Handles one directive line; the '#' that starts the line has been read. The line is read to
// its end; the output gets an empty line for it and a line marker where one is due.
void do_directive();

// A token of a directive line: a line end out of a replacement counts as a blank there.
token directive_token();

bool skipping();
size_t cond_depth();
int define_count();
