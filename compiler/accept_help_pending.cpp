// The HELP-SCREEN clause of ACCEPT until its own compiler replaces this file: the statement is
// refused rather than compiled without its help screen.
#include "compiler/accept.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"

int compile_help_screen(accept_desc&, uint32_t) {
    syntax_error(5);
    skip_statement();
    return -1;
}
