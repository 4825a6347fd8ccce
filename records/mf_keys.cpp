// Keys of memory files: the key layout taken from the descriptor, key comparison, low keys.
#include <cstring>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/value.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "records/mf_store.h"
#include "screen/collate.h"

bool mf_keep_keys = true;
bool mf_hash_keys = true;

int mf_part_compare(const mf_keypart& p, const unsigned char* a, const unsigned char* b) {
    if (p.numeric) {
        double x, y;
        fld_to_double(a, p.size, &x);
        fld_to_double(b, p.size, &y);
        return value_compare(&x, &y, p.size, p.size);
    }
    return str_collate_cmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), p.size, p.size);
}

void mf_pack_key(const mf_key& k, unsigned char* low, const unsigned char* rec) {
    int off = 0;
    for (const mf_keypart& p : k.parts) {
        std::memcpy(low + off, rec + p.offs, p.elsize);
        off += p.elsize;
    }
}

// Reads the key chain of the descriptor (offsets against the current operations-table base).
// Keys that exist only in the database end the chain. A key part outside the record, or a
// seventeenth key, is refused with 102 so that no comparison reads beyond a record.
int mf_build_keys(memfile* mf, const unsigned char* desc) {
    const unsigned char* base = op_table_base;
    uint32_t obj = static_cast<uint32_t>(desc - base);
    int n = 0;
    for (uint32_t kd = get_be24(desc + OBJ_KEYS); kd; kd = get_be24(base + kd + KEY_NEXT)) {
        int flags = get_be16(base + kd + KEY_FLAGS);
        if (flags & KEYF_DB_ONLY) break;
        if (n == mf_max_keys) {
            iserrno = ISE_BAD_ARG;
            return -1;
        }
        mf_key& k = mf->keys[n];
        k.number = base[kd + KEY_NUMBER];
        k.unique = flags & KEYF_UNIQUE;
        k.exact = true;
        bool fits = true;  // every part compares within its element size
        k.length = 0;
        k.parts.clear();
        for (uint32_t kp = get_be24(base + kd + KEY_PARTS); kp; kp = get_be24(base + kp + KPART_NEXT)) {
            uint32_t fld = get_be24(base + kp + KPART_FIELD);
            mf_keypart p;
            p.offs = static_cast<uint16_t>(rec_offs(obj, fld));
            p.size = static_cast<uint16_t>(get_be16(base + fld + FD_SIZEWORD));
            p.elsize = static_cast<uint16_t>(get_be16(base + fld + FD_ELEMENT));
            p.numeric = (p.size & 0x7800) != 0;
            p.is_signed = (p.size & FLD_SIGNED) != 0;
            p.int_len = 0;
            if ((p.size & FLD_BINARY) && (p.size & 0x1F) <= 7) {
                int len = fld_size_bytes(p.size);
                if (len <= 6 && len <= p.elsize) p.int_len = static_cast<uint8_t>(len);
            }
            p.descending = get_be16(base + kp + KPART_FLAGS) != 0;
            // Numbers compared as doubles within a tolerance are not transitive: a key equal to
            // the last entry may still be below an earlier one.
            if (p.numeric && !p.int_len) k.exact = false;
            int text_len = p.numeric ? 0 : p.size;
            if ((p.numeric ? fld_size_bytes(p.size) : text_len) > p.elsize) fits = false;
            if (p.offs + p.elsize > mf->reclen || p.offs + text_len > mf->reclen) {
                iserrno = ISE_BAD_ARG;
                return -1;
            }
            k.length += p.elsize;
            k.parts.push_back(p);
        }
        k.packed = k.parts.size() == 1 && k.parts[0].int_len;
        k.kept = mf_keep_keys && !k.packed && fits && k.length <= mf_kept_max;
        k.hashed = mf_hash_keys && k.packed && k.unique;
        ++n;
    }
    mf->key_count = n;
    return 0;
}
