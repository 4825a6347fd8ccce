// What the statements of the record layer use of the engine beyond engine_services.h.
#pragma once

#include <cstdint>

// Nonzero when the statement's ON ERROR list (offset in the operations table) accepts the last
// I/O status; every status is accepted when the program has no such lists.
int on_error_match(uint32_t on_error);

// The element of the field addressed last (set by field_addr, used by join_field).
extern int32_t curr_sub;
