// Least form until the real ones land: the operations-table base against which every 24-bit
// descriptor offset resolves, and the offset of a field inside an object's record.
#pragma once

#include <cstdint>

// The operations-table base and the data base of the current level (switched by a driver call).
extern unsigned char* ops_base;
extern unsigned char* data_base;

// Offset of the field (fld_desc offset) inside the object's (obj_desc offset) record;
// a field that is not a member of the object is fatal ("Internal error in rec_offs").
int rec_offs(uint32_t obj, uint32_t fld);
