// The two base pointers against which every 24-bit descriptor offset resolves: the
// operations-table base and the data base (the running program's, or a system file's image
// while a driver call runs on it).
#pragma once

#include <cstdint>

#include "format/bigendian.h"
#include "foundation/op_image.h"

// op_table_base (the operations-table base) is the foundation's; the data base is kept here.
extern unsigned char* data_base;

// Saves both bases and points them at the image. Calls do not nest: a second set before the
// restore loses the first saved pair.
void ops_base_set(unsigned char* image);
// Puts the saved pair back.
void ops_base_restore();

// The record at a 24-bit offset of the current operations table (null for offset 0).
inline const unsigned char* desc_at(uint32_t offset) { return offset ? op_table_base + offset : nullptr; }
