// The reads behind GET SAME, GET DIFFERENT and GET LAST over the full key.
#include <cstring>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "records/engine_services.h"
#include "records/key_image.h"
#include "records/nav.h"
#include "records/obj_layer.h"
#include "records/obj_locks.h"
#include "records/obj_open.h"
#include "records/obj_records.h"
#include "records/scroll.h"
#include "screen/collate.h"

namespace {

// Puts the number of leading key fields into bits 24 and up of the navigation flags, so n = 2
// gives 0x02000000 before the mask; bits outside NAV_KEEP_PARTS are dropped.
int parts_flag(int n) { return (n << 24) & NAV_KEEP_PARTS; }

// For a record that was read but is not handed back: without this its lock would outlive the
// failed GET.
void release_held(unsigned char* obj, const obj_info* info) {
    if (info->lock_word & LOCK_HELD) unlock_object(obj);
}

// The key definition with the number, or 0.
uint32_t key_def_of(const unsigned char* obj, int key_no) {
    // The chain runs over 24-bit offsets and ends at offset 0, so an object without keys yields 0
    // as well.
    for (uint32_t kd = get_be24(obj + OBJ_KEYS); kd; kd = get_be24(op_at(kd) + KEY_NEXT))
        if (op_at(kd)[KEY_NUMBER] == key_no) return kd;
    return 0;
}

}  // namespace

// Steps to the neighbouring record and accepts it only while is_same holds for the first n key
// fields. Leaving the group gives -1 with ISE_END; being already marked at its edge gives -1 with
// ISE_LIST_START.
int get_same(const unsigned char* op, unsigned char* obj, unsigned char* dest) {
    obj_info* info = obj_state(obj);
    int flags = get_be16(op + ACC_MODE);
    int n = op[ACC_KEY_FIELDS];
    bool next = flags & NAV_NEXT;
    // Set ahead of the two edge tests, which return without reading and rely on it.
    iserrno = ISE_LIST_START;
    uint32_t at = info->state & OST_NO_CURRENT;
    if (next && at == OST_AFTER_PREV) return -1;
    if (!next && (info->state & OST_BEFORE_NEXT) &&
        !(info->state & (OST_AFTER_PREV | OST_DIR_INSERT | OST_DIR_DELETE)))
        return -1;
    // The record goes to key_image first, so a separate dest stays unchanged when the read fails
    // or leaves the group.
    int r = obj_read_seq(obj, flags | parts_flag(n), key_image, 0);
    if (r < 0) return r;
    if (!is_same(obj, n)) {
        // The mark lets the edge tests above refuse another step the same way without reading.
        info->state |= next ? OST_AFTER_PREV : OST_BEFORE_NEXT;
        release_held(obj, info);
        // Set after the unlock, so nothing the unlock leaves in iserrno can replace it.
        iserrno = ISE_END;
        return -1;
    }
    if (dest != key_image) copy_field_list(obj, get_be24(op + ACC_FIELDS), dest, key_image);
    return r;
}

int get_different(const unsigned char* op, unsigned char* obj, unsigned char* dest) {
    obj_info* info = obj_state(obj);
    int flags = get_be16(op + ACC_MODE);
    int n = op[ACC_KEY_FIELDS];
    bool next = flags & NAV_NEXT;
    // Taken before the first read, which may change the state. Without a current record there is
    // no group to leave, and the first record read is accepted.
    bool no_current = !obj_has_current(info);
    bool jumped = false;
    int r;
    for (;;) {
        r = obj_read_seq(obj, flags, key_image, 0);
        if (r < 0 || no_current || !is_same(obj, n)) break;
        // Only one jump is made; records still in the group after it are passed one by one until a
        // read fails or gives a different key.
        if (jumped) continue;
        // Still in the group: jump over the rest of it by its key with the remaining parts at
        // their limits, without disturbing the scroll list.
        jumped = true;
        scroll_list* list = info->scroll;
        info->scroll = nullptr;
        // With n = 1 and a current key of (5, 2), going forward starts after 5 with the second
        // part at its limit, aiming the next read beyond all the 5s.
        fill_key(obj, n, next ? 0 : 1);
        obj_start(obj, next ? NAV_AFTER : NAV_BEFORE, key_image, 0);
        info->scroll = list;
    }
    if (r < 0) {
        release_held(obj, info);
        return r;
    }
    if (dest != key_image) copy_field_list(obj, get_be24(op + ACC_FIELDS), dest, key_image);
    return r;
}

// Builds in key_image the last key in index order that begins with the given values, starts there,
// reads backward once and checks that the record found really has the prefix.
int get_full_last(const unsigned char* op, unsigned char* obj, unsigned char* dest) {
    obj_info* info = obj_state(obj);
    int flags = get_be16(op + ACC_MODE);
    int n = op[ACC_KEY_FIELDS];
    movekeys(op);
    restore_key_fields(op);

    // A key number of 0 in the operand means the object's current key.
    int key_no = op[ACC_KEY_NUMBER] ? op[ACC_KEY_NUMBER] : info->cur_key;
    uint32_t kd = key_def_of(obj, key_no);
    if (!kd) fatal_error("Internal error in get_full_last - 1");
    // The n-th part (the last one when n is 0 or beyond the key).
    uint32_t part = 0;
    int index = 0;
    for (uint32_t kp = get_be24(op_at(kd) + KEY_PARTS); kp; kp = get_be24(op_at(kp) + KPART_NEXT)) {
        part = kp;
        if (++index == n) break;
    }
    if (!part) fatal_error("Internal error in get_full_last - 2");

    // The given value of the n-th part is a prefix: its trailing blanks and control characters
    // become the part's highest bytes, and so do the parts after it.
    auto part_place = [&](uint32_t kp, int* pos, int* len, bool* desc) {
        const unsigned char* node = op_at(kp);
        uint32_t fld = get_be24(node + KPART_FIELD);
        *pos = rec_offs(table_offset(obj), fld);
        *len = get_be16(op_at(fld) + FD_ELEMENT);
        *desc = get_be16(node + KPART_FLAGS) != 0;
    };
    int pos, len;
    bool desc;
    part_place(part, &pos, &len, &desc);
    // "AB" in a part of 5 bytes gives prefix 2, and bytes 2 to 4 are filled. An all-blank value
    // gives prefix 0, so this part then matches anything.
    int prefix = len;
    while (prefix > 0 && key_image[pos + prefix - 1] <= 32) prefix--;
    // On a descending part the lowest bytes sort last, hence 0 instead of 255.
    std::memset(key_image + pos + prefix, desc ? 0 : 255, len - prefix);
    for (uint32_t kp = get_be24(op_at(part) + KPART_NEXT); kp; kp = get_be24(op_at(kp) + KPART_NEXT)) {
        const unsigned char* f = op_at(get_be24(op_at(kp) + KPART_FIELD));
        int p, l;
        bool d;
        part_place(kp, &p, &l, &d);
        // These limits depend on the field's type: bytes of 255 in a signed integer, for example,
        // would be -1, not its greatest value.
        if (d) fld_low_value(key_image + p, get_be16(f + FD_SIZEWORD), f[FD_TYPE]);
        else fld_high_value(key_image + p, get_be16(f + FD_SIZEWORD), f[FD_TYPE]);
    }

    // Of the operand's mode only the lock bit is kept; the direction is fixed here.
    int read_flags = NAV_LOOKUP | NAV_PREVIOUS | (flags & NAV_LOCK);
    info->cur_key = static_cast<int16_t>(key_no);
    // The result is not tested; the read that follows decides.
    obj_start(obj, read_flags, key_image, 0);
    if (obj_read_seq(obj, NAV_PREVIOUS | (flags & NAV_LOCK), key_image, 0) < 0) return -1;

    bool matches = true;
    // The backward read may land on a smaller prefix: seeking "AB" among "AA1" and "AC1" finds
    // "AA1", which must be refused. key_image now holds that record, so the other side comes from
    // field_addr.
    for (uint32_t kp = get_be24(op_at(kd) + KEY_PARTS); kp && matches; kp = get_be24(op_at(kp) + KPART_NEXT)) {
        uint32_t fld = get_be24(op_at(kp) + KPART_FIELD);
        int p, l;
        bool d;
        part_place(kp, &p, &l, &d);
        const unsigned char* value = engine_calls.field_addr(nullptr, fld, 0, obj);
        // Parts before this one must match whole, this one only over its prefix, and later ones
        // are not compared.
        if (kp == part) {
            matches = std::memcmp(key_image + p, value, prefix) == 0;
            break;
        }
        matches = key_cmp(key_image + p, value, l, get_be16(op_at(fld) + FD_SIZEWORD)) == 0;
    }
    if (!matches) {
        release_held(obj, info);
        iserrno = ISE_NO_RECORD;
        return -1;
    }
    if (dest != key_image) copy_field_list(obj, get_be24(op + ACC_FIELDS), dest, key_image);
    return 0;
}
