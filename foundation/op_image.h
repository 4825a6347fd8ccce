// The operations-table image that the run-time foundation reads: the current program level's
// table (or a system table while a driver call has switched the base) and its language image.
// The engine sets them when it makes a level current.
#pragma once

#include <cstdint>

// Base of the current operations table; descriptors address each other by 24-bit offsets from it.
extern const unsigned char* op_table_base;

// The current level's language image, loaded on demand by the engine when the level runs in a
// language; null (or a null hook) when there is none.
extern const unsigned char* (*prog_nls_hook)();

// Offsets inside the operations-table header that this layer reads.
enum {
    OPH_TEXT_TABLE = 30,  // 24-bit offset of the text-item table (5-byte entries)
    OPH_TEXT_COUNT = 45,  // 16-bit number of text items (valid items 1 to count - 1)
    NLS_TEXT_TABLE = 6,   // language image: 24-bit offset of the 3-byte translation entries
};

// Text item i of the current program, translated when the level's language image has it;
// its length goes to *length when asked (the stored length byte, or strlen of a translation).
// An item number out of range ends the program (damaged operations table).
const char* text_item(int item, int* length);

// The offset of a field in an object's record: the field's member node (chain from bytes 16-18
// of the field descriptor, next member at node bytes 6-8) whose owner (node bytes 0-2) is the
// object gives it in node bytes 12-13. Both are offsets from op_table_base; a field the object
// does not hold ends the program ("Internal error in rec_offs").
int rec_offs(uint32_t obj_desc, uint32_t fld_desc);
