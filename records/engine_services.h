// What the record layer uses of the engine above it: the program levels, the interpreter,
// field addresses, ON ERROR lists and a few settings. The engine installs its routines
// (engine_init); until then each one ends the program with an internal error.
#pragma once

#include <cstdint>

#include "records/rec_level.h"

struct engine_services {
    // The head of the chain of all levels, and the current level (null before the first).
    rec_level* (*first_level)();
    rec_level* (*current_level)();
    // Makes the level current: its context, operations-table base, data area and obj_info area.
    void (*set_level)(rec_level* level);
    // Runs an operation chain; an expression chain leaves its value on top of the expression
    // stack. 0 when the chain ran to its end, -1 on an error, else the offset where it stopped.
    int (*run_ops)(uint32_t chain);
    // Address of a field's value: inside base when given; for a field of an object that keeps
    // its own record, inside that record; otherwise the field's own value in the data area.
    unsigned char* (*field_addr)(unsigned char* base, uint32_t fld, uint32_t subscript, const unsigned char* obj);
    // Copies the field's own value into every record that holds it.
    void (*join_field)(uint32_t fld, const unsigned char* obj);
    // Nonzero when the statement's ON ERROR list (offset in the operations table) accepts the
    // last I/O status; every status is accepted when the program has no such lists.
    int (*on_error_match)(uint32_t on_error);
    // The element of the field addressed last (set by field_addr, used by join_field).
    int32_t (*curr_sub)();
    void (*set_curr_sub)(int32_t element);
    // The statement in progress ("GET", "SELECT", ...) or null.
    const char* (*stmt_name)();
    // Option -c: opens skip the index check.
    int (*no_index_check)();
};

// The engine's routines in force.
extern engine_services engine_calls;
void engine_services_install(const engine_services& services);
