// What the object layer uses of the engine: program levels, the interpreter, field addresses
// and a few settings. The engine defines them.
#pragma once

#include <cstdint>

#include "engine/prog_ctx.h"

// Makes the level current: its context, operations-table base, data area and obj_info area.
void set_level(prog_ctx* level);

// Runs an operation chain; an expression chain leaves its value on top of the expression stack.
// 0 when the chain ran to its end, -1 on an error, else the offset where it stopped.
int run_ops(uint32_t chain);

// Address of a field's value: inside base when given; for a field of an object that keeps its
// own record, inside that record; otherwise the field's own value in the data area.
unsigned char* field_addr(unsigned char* base, uint32_t fld, uint32_t subscript, const unsigned char* obj);

// Copies the field's own value into every record that holds it.
void join_field(uint32_t fld, const unsigned char* obj);

// The statement in progress ("GET", "SELECT", ...) or null.
extern const char* stmt_name;
// Option -c: opens skip the index check.
extern int opt_no_index_check;
