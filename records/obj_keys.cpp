// Key descriptions of objects and the layout checks made before a file is opened.
#include <cstring>

#include "files/desc.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "records/obj_layer.h"
#include "records/obj_open.h"

// Turns the key lists in an object's descriptor into the key descriptions that drivers take, and
// checks the record and key sizes. obj_key_count and load_key_desc walk the list in the same way
// and stop at the same key, so the count matches the array that is built. obj_check_layout changes
// nothing in the object and reports a refusal through iserrno, while load_key_desc ends the
// program for a missing key field or an empty key list.
int obj_key_count(const unsigned char* obj, const obj_info* info) {
    int n = 0;
    for (uint32_t kd = get_be24(obj + OBJ_KEYS); kd; kd = get_be24(op_at(kd) + KEY_NEXT)) {
        // The walk stops here instead of skipping the key, so ordinary keys listed after a
        // database-only one are left out too.
        if ((get_be16(op_at(kd) + KEY_FLAGS) & KEYF_DB_ONLY) && !(info->state & OST_DB_LOCAL)) break;
        n++;
    }
    return n;
}

namespace {

// The object's member node of the field, or null.
const unsigned char* member_of(const unsigned char* obj, uint32_t fld) {
    // The field itself does not hold its place in the record; the member node does, so key parts
    // need this search.
    for (uint32_t m = get_be24(obj + OBJ_MEMBERS); m; m = get_be24(op_at(m) + RECF_NEXT_OBJ))
        if (get_be24(op_at(m) + RECF_FIELD) == fld) return op_at(m);
    return nullptr;
}

const char* fld_name(uint32_t fld) {
    uint32_t n = get_be24(op_at(fld) + FD_NAME);
    return n ? reinterpret_cast<const char*>(op_at(n)) : "";
}

}  // namespace

int load_key_desc(unsigned char* obj) {
    obj_info* info = obj_state(obj);
    // Keys are gathered in a local array and moved over at the end, so a return of -1 leaves the
    // object's earlier keys as they were.
    std::vector<keydesc> keys;
    for (uint32_t kd = get_be24(obj + OBJ_KEYS); kd; kd = get_be24(op_at(kd) + KEY_NEXT)) {
        const unsigned char* k = op_at(kd);
        int flags = get_be16(k + KEY_FLAGS);
        if ((flags & KEYF_DB_ONLY) && !(info->state & OST_DB_LOCAL)) break;
        if (keys.size() == MAX_KEYS) fatal_error("Too may indices for object '%s'", obj_name(obj));
        keydesc d{};
        d.k_flags = (flags & KEYF_UNIQUE) ? 0 : 1;
        for (uint32_t kp = get_be24(k + KEY_PARTS); kp; kp = get_be24(op_at(kp) + KPART_NEXT)) {
            uint32_t fld = get_be24(op_at(kp) + KPART_FIELD);
            const unsigned char* m = member_of(obj, fld);
            if (!m) fatal_error("Key field '%s' not in object '%s'", fld_name(fld), obj_name(obj));
            // Tested before the part is added, so that k_part is never written past its last
            // element.
            if (d.k_nparts == MAX_KEY_PARTS) {
                iserrno = ISE_BAD_ARG;
                return -1;
            }
            const unsigned char* f = op_at(fld);
            keypart& p = d.k_part[d.k_nparts++];
            p.kp_start = static_cast<int16_t>(get_be16(m + RECF_POS));
            p.kp_leng = static_cast<int16_t>(get_be16(f + FD_ELEMENT));
            p.kp_type = static_cast<int16_t>(key_part_type(get_be16(f + FD_SIZEWORD), get_be16(f + FD_ELEMENT)));
            // Nonzero part flags mark a descending part, which the key type carries as bit 0x80.
            if (get_be16(op_at(kp) + KPART_FLAGS)) p.kp_type |= 0x80;
        }
        keys.push_back(d);
    }
    if (keys.empty()) fatal_error("No key descriptions for object '%s'", obj_name(obj));
    info->keys = std::move(keys);
    return 0;
}

// Refuses what the work buffers and the drivers' key tables cannot hold: a record longer than
// the 4096-byte buffers (132), a key of more than 8 parts, or a database key part whose column
// expression exceeds 23 characters (102).
int obj_check_layout(const unsigned char* obj, const obj_info* info) {
    // A record of exactly 4096 bytes still fits; 4097 is refused.
    if (obj_reclen(obj) > WORK_BUFFER_SIZE) {
        iserrno = ISE_RECORD_TOO_LONG;
        return -1;
    }
    int kind = obj_kind(obj, info);
    bool database = kind == 'I' || kind == 'D';
    // Database-only keys are checked here as well, whether or not the object uses the process's
    // own connection.
    for (uint32_t kd = get_be24(obj + OBJ_KEYS); kd; kd = get_be24(op_at(kd) + KEY_NEXT)) {
        int parts = 0;
        for (uint32_t kp = get_be24(op_at(kd) + KEY_PARTS); kp; kp = get_be24(op_at(kp) + KPART_NEXT)) {
            if (++parts > MAX_KEY_PARTS) {
                iserrno = ISE_BAD_ARG;
                return -1;
            }
            if (!database) continue;
            uint32_t fld = get_be24(op_at(kp) + KPART_FIELD);
            uint32_t col = get_be24(op_at(fld) + FD_COLUMN);
            size_t len = strlen(col ? reinterpret_cast<const char*>(op_at(col)) : fld_name(fld));
            if (get_be16(op_at(kp) + KPART_FLAGS)) len += 5;  // "desc$" before the column name
            // The prefix counts towards the limit: a descending column of 18 characters gives 23
            // and passes, one of 19 gives 24 and is refused.
            if (len > 23) {
                iserrno = ISE_BAD_ARG;
                return -1;
            }
        }
    }
    return 0;
}
