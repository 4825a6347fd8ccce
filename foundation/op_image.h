// The operations-table image that the run-time foundation reads: the current program level's
// table (or a system table while a driver call has switched the base) and its language image.
// The engine sets them when it makes a level current.
#pragma once

#include <cstdint>

#include "format/op_read.h"

// Base of the current operations table; descriptors address each other by 24-bit offsets from it.
extern const unsigned char* op_table_base;

// The readers of format/op_read.h over the current table.
inline const unsigned char* table_at(uint32_t off) { return op_ptr(op_table_base, off); }      // record at off
inline const unsigned char* table_link(uint32_t off) { return op_link(op_table_base, off); }   // null for 0
inline const char* table_text(uint32_t off) { return op_text(op_table_base, off); }            // "" for 0
inline uint32_t table_offset(const unsigned char* p) { return op_offset_of(op_table_base, p); }   // 0 for null

// The current level's language image, loaded on demand by the engine when the level runs in a
// language; null (or a null hook) when there is none.
extern const unsigned char* (*prog_nls_hook)();

// Text item i of the current program, translated when the level's language image has it;
// its length goes to *length when asked (the stored length byte, or strlen of a translation).
// An item number out of range ends the program (damaged operations table).
const char* text_item(int item, int* length);

// The offset of a field in an object's record: the field's member node (rec_fld, chained from the
// field's FD_MEMBERS through RECF_NEXT_FIELD) whose owner (RECF_OBJECT) is the object gives it in
// RECF_POS. Both are offsets from op_table_base; a field the object does not hold ends the
// program ("Internal error in rec_offs").
int rec_offs(uint32_t obj_desc, uint32_t fld_desc);
