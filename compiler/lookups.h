// Look-ups of the object and report definitions, and the aggregate and field entries of
// queries, that the expression compiler asks for (frontend/expr_hooks.h).
#pragma once

#include <cstdint>

// Offset of the object or report of that name, 0 when unknown (error reported).
uint32_t find_object(const char* name);
uint32_t find_report(const char* name);
// Inside a query: a new aggregate record for the function token with the argument's chain (0
// for a count of rows); its offset.
uint32_t put_aggr(int32_t token, bool distinct, uint32_t chain);
// Inside a query: the field entry for the name in the object entry (0: any object of the
// query), created when needed; 0 when the field does not exist.
uint32_t add_field(uint32_t object_entry, const char* name);
