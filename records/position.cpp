// POSITION, the repositioning past a scroll list's records, and the start of a data grid's
// primary object.
#include <cstring>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "records/key_image.h"
#include "records/nav.h"
#include "records/obj_layer.h"
#include "records/obj_records.h"
#include "records/scroll.h"

namespace {

// Sets the place from which an object's next sequential read goes on: by a GET operand, beyond the
// records of a scroll list, or for a grid's primary object. The key number is chosen first, where
// one is given, and obj_start then does the positioning with navigation flags. Key values travel
// in the shared key_image; a null buffer means the object's own record. position_primary also
// empties the scroll list and keeps OST_SCROLL_STALE in step with the start chosen.
bool is_local_db(const obj_info* info) { return (info->state & OST_DB_LOCAL) != 0; }

}  // namespace

int position_object(uint32_t operand) { return position_object(static_cast<const unsigned char*>(op_at(operand))); }

int position_object(const unsigned char* op) {
    unsigned char* obj = op_at(get_be24(op + ACC_OBJECT));
    obj_info* info = obj_state(obj);
    int flags = get_be16(op + ACC_MODE);
    uint32_t field_list = get_be24(op + ACC_FIELDS);
    // Key number 0 in the operand keeps the index the object already uses.
    if (op[ACC_KEY_NUMBER]) info->cur_key = op[ACC_KEY_NUMBER];
    if (get_be24(op + ACC_VALUES)) {
        movekeys(op);
        restore_key_fields(op);
        return obj_start(obj, flags, key_image, field_list);
    }
    return obj_start(obj, flags, (flags & (NAV_FIRST | NAV_LAST)) ? key_image : nullptr, field_list);
}

// With probe set, only the key number is taken over and nothing is positioned. Otherwise the start
// depends on the list's direction and on whether there is a current record to start from.
int step_beyond(const unsigned char* op, unsigned char* obj, obj_info* info, int probe) {
    if (op[ACC_KEY_NUMBER]) info->cur_key = op[ACC_KEY_NUMBER];
    if (probe) return 0;
    uint32_t field_list = get_be24(op + ACC_FIELDS);
    bool current = obj_has_current(info);
    if (info->state & OST_BACKWARD) return obj_start(obj, current ? NAV_AFTER : 0, nullptr, field_list);
    return obj_start(obj, current ? NAV_BEFORE : NAV_PREVIOUS, nullptr, field_list);
}

// Counts distinct fields by looking back along the chain from each node: A, B, A gives 2, and an
// empty chain gives 0.
int count_fields(uint32_t chain) {
    int n = 0;
    for (uint32_t node = chain; node; node = get_be24(op_at(node))) {
        uint32_t fld = get_be24(op_at(node) + FLN_FIELD);
        bool seen = false;
        for (uint32_t e = chain; e != node && !seen; e = get_be24(op_at(e))) seen = get_be24(op_at(e) + FLN_FIELD) == fld;
        if (!seen) n++;
    }
    return n;
}

void position_primary(uint32_t screen, int direction) {
    const unsigned char* scr = op_at(screen);
    if (get_be24(scr + PROC_QUERY)) return;
    unsigned char* obj = op_at(get_be24(scr + PROC_PRIMARY));
    obj_info* info = obj_state(obj);
    int flags1 = get_be16(scr + PROC_FLAGS_A);
    int flags2 = get_be16(scr + PROC_FLAGS_B);
    bool local = is_local_db(info);
    scroll_reset(info->scroll, (info->state & OST_BACKWARD) ? 1 : 0, 0);
    if (scr[PROC_KEY_NUMBER]) info->cur_key = scr[PROC_KEY_NUMBER];

    if (flags1 & PROCA_PRIMARY_SAME) {
        bool backward = (!local && direction == 0) || (direction < 0 && (flags2 & PROCB_REVIEW_FROM_END));
        int nav = backward ? NAV_PREVIOUS : NAV_NEXT;
        uint32_t start_keys = get_be24(scr + PROC_START_KEYS);
        int n = start_keys ? count_fields(start_keys) : scr[PROC_KEY_FIELDS];
        // With no key fields to fill, the start uses the object's record instead of key_image.
        if (n > 0) {
            fill_key(obj, n, backward ? 0 : 1);
            obj_start(obj, nav, key_image, 0);
        } else {
            obj_start(obj, nav, nullptr, 0);
        }
        info->state &= ~OST_SCROLL_STALE;
        return;
    }

    int start = 0;
    // Start stays 0 when direction is negative and no review flag applies. For example, direction
    // -1 on a local database with only PROCB_REVIEW_FROM_END set stays on the held record.
    if (direction >= 0) start = (!local && direction == 0) ? NAV_PREVIOUS : NAV_NEXT;
    else if (!local && (flags2 & PROCB_REVIEW_FROM_END)) start = NAV_LAST;
    else if (flags2 & PROCB_REVIEW_FROM_START) start = NAV_FIRST;

    if (!start) {
        // Stay on the record the object holds, so that the grid's first read returns it.
        int r = obj_has_current(info) ? read_current(obj, 0, key_image, 0) : -1;
        // Without a current record, or when its re-read fails, the next record takes its place; if
        // that fails too, a plain NAV_NEXT start follows.
        if (r < 0) r = obj_read_seq(obj, NAV_NEXT, key_image, 0);
        if (r < 0) {
            start = NAV_NEXT;
        } else if (info->scroll) {
            // The list was emptied above, so a count above 0 comes from the reads since then; the
            // item is then replaced, not listed twice.
            scroll_put(info->scroll, info->saved_pos, info->scroll->count > 0);
            scroll_step(obj, key_image, NAV_PREVIOUS);
        } else {
            // Without a list the step back is a real read. Its result is not tested, and the state
            // bits are set either way.
            obj_read_seq(obj, NAV_PREVIOUS, key_image, 0);
            info->state = (info->state & ~OST_NO_CURRENT) | OST_BEFORE_NEXT;
        }
    }
    if (start) obj_start(obj, start, nullptr, 0);
    if (start & (NAV_FIRST | NAV_LAST)) info->state &= ~OST_SCROLL_STALE;
    else info->state |= OST_SCROLL_STALE;
}
