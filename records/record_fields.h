// Small helpers of the record operations over descriptors of the current operations table.
#pragma once

#include <cstdint>

#include "files/desc.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "records/obj_layer.h"

// Bytes the field occupies: element size x occurs.
inline int field_bytes(uint32_t fld) { return field_record_bytes(op_at(fld)); }
inline int field_occurs(uint32_t fld) { return field_record_occurs(op_at(fld)); }
// The field of a field list node (or of a field node, which holds it at the same place).
inline uint32_t list_field(uint32_t node) { return get_be24(op_at(node) + FLN_FIELD); }
// The object keeps a record of its own (NO-FIELD-JOINS).
inline bool keeps_own_record(const unsigned char* obj) { return obj && (get_be16(obj + OBJ_FLAGS) & OBJF_NO_JOINS); }
// True when the field occurs in the chain of field-list nodes.
inline bool in_field_list(uint32_t list, uint32_t fld) {
    for (uint32_t node = list; node; node = get_be24(op_at(node) + FLN_NEXT))
        if (list_field(node) == fld) return true;
    return false;
}
