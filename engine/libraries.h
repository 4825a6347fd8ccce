// Component libraries at run time: a procedure the program declares but does not define, or
// the next definition along the search path, is found in a library table loaded into the
// calling level and run there.
#pragma once

#include <cstdint>

struct prog_ctx;

// Runs the procedure from the library that defines it; the caller's table is current again on
// return.
void do_external_procedure(uint32_t proc, int flags, uint32_t args_in, uint32_t args_out);
// Releases a table's library references.
void free_lib_refs(prog_ctx* table);
