// Steps shared by the record operations: open on demand, field map, driver, lock release.
#include <cerrno>
#include <cstring>

#include "files/io.h"
#include "foundation/iserrno.h"
#include "records/obj_driver.h"
#include "records/obj_layer.h"
#include "records/obj_locks.h"
#include "records/obj_open.h"
#include "records/obj_records.h"

// Brings an object into the state a record operation needs and releases its record lock when the
// transaction permits. obj_begin_full handles a closed file or a changing field map and leaves
// cur_driver set for the object. obj_release_held relies on that, because it calls the driver
// without choosing one. The two buffers are process-wide, so their contents last only until the
// next use.
unsigned char key_image[4096];
unsigned char list_image[4096];

bool pos_is_null(const unsigned char* pos) {
    for (int i = 0; i < 18; i++)
        if (pos[i]) return false;
    return true;
}

int read_mode_of_directions(int nav) {
    int mode = 0;
    // The first direction found in this order wins: NAV_NEXT with NAV_LAST and NAV_LOCK gives
    // IOF_NEXT | IOF_LOCK. With no direction the mode is 0, or IOF_LOCK alone.
    if (nav & NAV_NEXT) mode = IOF_NEXT;
    else if (nav & NAV_PREVIOUS) mode = IOF_PREV;
    else if (nav & NAV_FIRST) mode = IOF_FIRST;
    else if (nav & NAV_LAST) mode = IOF_LAST;
    else if (nav & NAV_BEFORE) mode = IOF_BEFORE;
    else if (nav & NAV_AFTER) mode = IOF_AFTER;
    else if (nav & NAV_CURRENT) mode = IOF_CURRENT;
    if (nav & NAV_LOCK) mode |= IOF_LOCK;
    return mode;
}

uint32_t stat_sink[STAT_GETS + 1];

obj_info* obj_begin(unsigned char* obj, uint32_t field_list, bool clear_saved, bool update_map) {
    return obj_begin(obj, obj_state(obj), field_list, clear_saved, update_map);
}

obj_info* obj_begin_full(unsigned char* obj, obj_info* info, uint32_t field_list, bool clear_saved, bool update_map) {
    if (info->handle < 0) {
        if (clear_saved) std::memset(info->saved_pos, 0, sizeof info->saved_pos);
        open_object(obj, 0, obj_open_mode(info), field_list, 1, 1);
        if (info->handle < 0) return nullptr;
    }
    // An old map is also updated when no list is given, because set_field_map then empties it and
    // its fields no longer restrict the transfer.
    if (update_map && (field_list || (!info->map_fields.empty() && info->map_fields[0])))
        set_field_map(info, field_list);
    errno = 0;
    iserrno = 0;
    set_file_driver(obj, info);
    return info;
}

bool lock_release_allowed(const obj_info* info) { return !txn_keeps_locks() || !(info->state & OST_IN_TXN); }

bool obj_release_held(unsigned char* obj, obj_info* info, int io_flags) {
    if (!lock_release_allowed(info)) return false;
    {
        int saved = iserrno;
        obj_driver(IO_RELEASE, io_flags, info->handle, key_image, obj_reclen(obj),
                   keys_of(info), info->cur_key, obj, 0);
        iserrno = saved;
    }
    return true;
}
