// Least form until the real one lands: the offset of a field inside an object's record.
#pragma once

#include <cstdint>

// Offset of the field (fld_desc offset) inside the object's (obj_desc offset) record, both
// relative to op_table_base; a field that is not a member of the object is fatal
// ("Internal error in rec_offs").
int rec_offs(uint32_t obj, uint32_t fld);
