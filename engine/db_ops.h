// The database statements of the interpreter.
#pragma once

#include <cstdint>

#include "engine/prog_ctx.h"
#include "records/nav.h"
#include "records/obj_records.h"

// GET (and LOOKUP, as get_call_of reads it), or another database operation, at offset current:
// the operation after which to go on. A section of an EXTRACT that stopped leaves its operation in *stop.
uint32_t run_lookup(uint32_t current, const get_call& c);
inline uint32_t run_get(uint32_t current, const get_call& c) {
    stmt_name = "GET";
    if (c.g.mode & NAV_LOOKUP) return run_lookup(current, c);
    return get_record(c.g, static_cast<int>(c.branch), c.errors) >= 0 && c.branch ? c.branch : current;
}
uint32_t run_db_op(uint32_t current, const unsigned char* op, int opcode, int* stop);
