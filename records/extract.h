// EXTRACT: a walk over an object's records in key order with control-break processing: BEFORE
// groups when fields take new values, AFTER groups before they change, a DETAIL chain per
// record, a WHERE filter and a FINISH test.
#pragma once

#include <cstdint>

#include "format/op_codes.h"  // OP_BREAK, OP_CONTINUE: where a chain inside the walk stops

// EXTRACT by its description (offset in the operations table). 0 to go on after END-EXTRACT,
// or the operation at which a statement inside the walk suspended.
int do_extract(uint32_t description);
// 1 when a listed field's bytes in the record image differ from the program's value of it.
int fields_changed(uint32_t field_list, const unsigned char* obj, const unsigned char* image);
