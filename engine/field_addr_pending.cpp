// Least body until the real one lands: field addresses and joins for element 1 of a field
// (no subscripts, no procedure-local storage).
#include <cstring>

#include "foundation/bigendian.h"
#include "foundation/op_image.h"
#include "records/engine_services.h"

namespace {

// A null object counts as having no record of its own, so callers need not test for it first.
bool keeps_own_record(const unsigned char* obj) { return obj && (get_be16(obj + 26) & 0x0020); }

unsigned char* record_of(const unsigned char* obj) { return current_level->data + get_be24(obj + 15); }

}  // namespace

// A given base wins over the object's own record; the object then only decides how the offset is
// found. With neither, the field's own offset in the level's data applies.
unsigned char* field_addr(unsigned char* base, uint32_t fld, uint32_t, const unsigned char* obj) {
    const unsigned char* f = op_table_base + fld;
    if (base) return obj ? base + rec_offs(uint32_t(obj - op_table_base), fld) : base + get_be24(f + 6);
    if (keeps_own_record(obj)) return record_of(obj) + rec_offs(uint32_t(obj - op_table_base), fld);
    return current_level->data + get_be24(f + 6);
}

void join_field(uint32_t fld, const unsigned char* obj) {
    if (keeps_own_record(obj)) return;
    const unsigned char* f = op_table_base + fld;
    const unsigned char* value = current_level->data + get_be24(f + 6);
    // An occurrence count of 0 stands for a single value: 8 bytes with count 3 copy 24, with count
    // 0 copy 8.
    int n = get_be16(f + 13) * (get_be16(f + 9) ? get_be16(f + 9) : 1);
    for (uint32_t m = get_be24(f + 16); m; m = get_be24(op_table_base + m + 6)) {
        uint32_t owner = get_be24(op_table_base + m);
        // Owners that keep their own record are passed over, so their values stay untouched.
        if (!owner || keeps_own_record(op_table_base + owner)) continue;
        std::memcpy(record_of(op_table_base + owner) + get_be16(op_table_base + m + 12), value, n);
    }
}
