// POSITION, the repositioning past a scroll list's records, and the start of a data grid's
// primary object.
#include <cstring>

#include "format/bigendian.h"
#include "records/key_image.h"
#include "records/nav.h"
#include "records/obj_layer.h"
#include "records/obj_records.h"
#include "records/scroll.h"

namespace {

// Fields of a data-grid screen descriptor.
enum {
    SCR_PRIMARY = 39,     // primary object
    SCR_SELECT = 42,      // the SELECT that drives the screen (0 = none)
    SCR_START_KEYS = 48,  // start key field list
    SCR_FLAGS = 66,       // 0x0200 start at the key values
    SCR_FLAGS2 = 68,      // 0x0004 start backwards at the last record, 0x0010 at the first
    SCR_KEY_PARTS = 76,
    SCR_KEY_NO = 77,
};

bool is_local_db(const obj_info* info) { return (info->state & OST_DB_LOCAL) != 0; }

}  // namespace

int position_object(uint32_t operand) { return position_object(static_cast<const unsigned char*>(op_at(operand))); }

int position_object(const unsigned char* op) {
    unsigned char* obj = op_at(get_be24(op));
    obj_info* info = obj_state(obj);
    int flags = get_be16(op + 5);
    uint32_t field_list = get_be24(op + 7);
    if (op[4]) info->cur_key = op[4];
    if (get_be24(op + 10)) {
        movekeys(op);
        restore_key_fields(op);
        return obj_start(obj, flags, key_image, field_list);
    }
    return obj_start(obj, flags, (flags & (NAV_FIRST | NAV_LAST)) ? key_image : nullptr, field_list);
}

int step_beyond(const unsigned char* op, unsigned char* obj, obj_info* info, int probe) {
    if (op[4]) info->cur_key = op[4];
    if (probe) return 0;
    uint32_t field_list = get_be24(op + 7);
    bool current = obj_has_current(info);
    if (info->state & OST_BACKWARD) return obj_start(obj, current ? NAV_AFTER : 0, nullptr, field_list);
    return obj_start(obj, current ? NAV_BEFORE : NAV_PREVIOUS, nullptr, field_list);
}

int count_fields(uint32_t chain) {
    int n = 0;
    for (uint32_t node = chain; node; node = get_be24(op_at(node))) {
        uint32_t fld = get_be24(op_at(node) + 3);
        bool seen = false;
        for (uint32_t e = chain; e != node && !seen; e = get_be24(op_at(e))) seen = get_be24(op_at(e) + 3) == fld;
        if (!seen) n++;
    }
    return n;
}

void position_primary(uint32_t screen, int direction) {
    const unsigned char* scr = op_at(screen);
    if (get_be24(scr + SCR_SELECT)) return;
    unsigned char* obj = op_at(get_be24(scr + SCR_PRIMARY));
    obj_info* info = obj_state(obj);
    int flags1 = get_be16(scr + SCR_FLAGS);
    int flags2 = get_be16(scr + SCR_FLAGS2);
    bool local = is_local_db(info);
    scroll_reset(info->scroll, (info->state & OST_BACKWARD) ? 1 : 0, 0);
    if (scr[SCR_KEY_NO]) info->cur_key = scr[SCR_KEY_NO];

    if (flags1 & 0x0200) {
        bool backward = (!local && direction == 0) || (direction < 0 && (flags2 & 0x0004));
        int nav = backward ? NAV_PREVIOUS : NAV_NEXT;
        uint32_t start_keys = get_be24(scr + SCR_START_KEYS);
        int n = start_keys ? count_fields(start_keys) : scr[SCR_KEY_PARTS];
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
    if (direction >= 0) start = (!local && direction == 0) ? NAV_PREVIOUS : NAV_NEXT;
    else if (!local && (flags2 & 0x0004)) start = NAV_LAST;
    else if (flags2 & 0x0010) start = NAV_FIRST;

    if (!start) {
        // Stay on the record the object holds, so that the grid's first read returns it.
        int r = obj_has_current(info) ? read_current(obj, 0, key_image, 0) : -1;
        if (r < 0) r = obj_read_seq(obj, NAV_NEXT, key_image, 0);
        if (r < 0) {
            start = NAV_NEXT;
        } else if (info->scroll) {
            scroll_put(info->scroll, info->saved_pos, info->scroll->count > 0);
            scroll_step(obj, key_image, NAV_PREVIOUS);
        } else {
            obj_read_seq(obj, NAV_PREVIOUS, key_image, 0);
            info->state = (info->state & ~OST_NO_CURRENT) | OST_BEFORE_NEXT;
        }
    }
    if (start) obj_start(obj, start, nullptr, 0);
    if (start & (NAV_FIRST | NAV_LAST)) info->state &= ~OST_SCROLL_STALE;
    else info->state |= OST_SCROLL_STALE;
}
