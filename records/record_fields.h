// Small helpers of the record operations over descriptors of the current operations table.
#pragma once

#include <cstdint>

#include "files/desc.h"
#include "format/bigendian.h"
#include "records/obj_layer.h"

// Member and list node fields beyond those of files/desc.h.
enum {
    RF_OWNER = 0,  // rec_fld: owning object (0 = none)
    RF_JOIN = 6,   // rec_fld: next member of the same field (the field's join chain)
    FLD_HOME = 6,  // fld_desc: the field's own value in the data area (0 = none)
    LIST_FIELD = 3,  // field-list node: the fld_desc
};

// Bytes the field occupies: element size x occurs.
inline int field_bytes(uint32_t fld) {
    const unsigned char* f = op_at(fld);
    int occurs = get_be16(f + FLD_OCCURS);
    return get_be16(f + FLD_ELEM) * (occurs > 0 ? occurs : 1);
}
inline int field_occurs(uint32_t fld) {
    int occurs = get_be16(op_at(fld) + FLD_OCCURS);
    return occurs > 0 ? occurs : 1;
}
inline uint32_t list_field(uint32_t node) { return get_be24(op_at(node) + LIST_FIELD); }
// The object keeps a record of its own (obj_desc flag 0x0020).
inline bool keeps_own_record(const unsigned char* obj) { return obj && (get_be16(obj + OBJ_FLAGS) & 0x0020); }
// True when the field occurs in the chain of field-list nodes.
inline bool in_field_list(uint32_t list, uint32_t fld) {
    for (uint32_t node = list; node; node = get_be24(op_at(node)))
        if (list_field(node) == fld) return true;
    return false;
}
