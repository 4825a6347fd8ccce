// The object area of a loaded table: one obj_info per object, set up from the object chain.
#pragma once

struct prog_ctx;

// Allocates and initialises the table's object area: 0, or -1 when memory runs out.
int obj_area_alloc(prog_ctx* t, int objects);
void obj_area_free(prog_ctx* t);
