// The query compiler and executor are not part of this build yet: reaching either is an
// internal error, so that no run ever ends as a success without having compiled its query.
#include "tools/tvxquery/compile.h"

#include "foundation/hooks.h"

int compile_query(run_settings& rs, run_state&) {
    fatal_msg("Internal error - no query compiler for '%s'", rs.query_file.c_str());
}

void run_query_program(run_settings& rs, run_state&) {
    fatal_msg("Internal error - no query executor for '%s'", rs.query_file.c_str());
}
