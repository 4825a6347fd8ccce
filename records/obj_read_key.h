// The keyed read of the object layer (obj_read_key) and the steps it shares with the other
// reads and positionings, in line: GET by key makes most of the keyed reads, and takes it in
// its own body. Private to the records library.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "files/io.h"
#include "foundation/iserrno.h"
#include "records/audit.h"
#include "records/engine_services.h"
#include "records/memfile.h"
#include "records/obj_driver.h"
#include "records/obj_layer.h"
#include "records/obj_open.h"
#include "records/obj_records.h"
#include "records/scroll.h"

inline unsigned char* dest_of(unsigned char* obj, void* buffer) {
    return buffer ? static_cast<unsigned char*>(buffer) : obj_record(obj);
}

inline void clear_pos_for_local_db(const unsigned char* obj, const obj_info* info) {
    if ((info->state & OST_DB_LOCAL) && (info->kind ? info->kind : obj_letter(obj)) != 'I')
        std::memset(pos_block, 0, sizeof pos_block);
}

// After a successful read: saved position, lock bit, audit, field-list copy.
inline void read_done(unsigned char* obj, obj_info* info, int nav, unsigned char* dest, unsigned char* into,
                      uint32_t field_list) {
    std::memcpy(info->saved_pos, pos_block, sizeof info->saved_pos);
    if (nav & NAV_LOCK) info->lock_word |= LOCK_HELD;
    if (info->audit) audit_get(obj, into);
    if (field_list) copy_field_list(obj, info, field_list, dest, list_image);
}

// The object's state after a positioning (nav its direction), counted in the level given.
inline void positioned_state(obj_info* info, int nav, rec_level* level) {
    if (nav & (NAV_PREVIOUS | NAV_LAST | NAV_BEFORE)) {
        info->state |= OST_AFTER_PREV | OST_BACKWARD;
        info->state &= ~(OST_BEFORE_NEXT | OST_DB_INSERTED | OST_REWRITTEN);
    } else {
        info->state &= ~(OST_AFTER_PREV | OST_BACKWARD | OST_DB_INSERTED | OST_REWRITTEN);
        info->state |= OST_BEFORE_NEXT;
    }
    info->state |= OST_DIR_BOTH;
    if (info->scroll) scroll_reset(info->scroll, (info->state & OST_BACKWARD) ? 1 : 0, 0);
    info->state |= OST_SCROLL_STALE;
    info->starts += 1;
    proc_stat(level, STAT_STARTS);
}

// Positioning of an object begun (its state and driver chosen).
int obj_start_begun(unsigned char* obj, obj_info* info, int nav, void* buffer, uint32_t field_list);

// The read of a keyed read on the object's driver (set_file_driver chose it), repeated while
// it waits for a lock; mode is the read's mode (read_mode). A memory file is read by its
// driver's read without the driver call's dispatch, in the level the caller looked up; it has
// no use for the object's flag bits (temporary, transaction, local, slot), which the other
// drivers are given.
inline int obj_driver_read(unsigned char* obj, obj_info* info, int mode, void* into, int length,
                           uint32_t field_list, rec_level* level) {
    if (cur_driver == memfile_call) return memfile_read_in(level, mode, info->handle, into, length, info->cur_key);
    return obj_driver_wait(IO_READ, obj_io_flags_of(info) | mode, info->handle, into, length, keys_of(info),
                           info->cur_key, obj, static_cast<int>(field_list));
}

// obj_read_key (obj_records.h), for the callers that take it in their own body; level is the
// current level when the caller has looked it up (a read ends in the level it began in), else null.
[[gnu::always_inline]] inline int obj_read_key_in_line(unsigned char* obj, obj_info* info, int nav, void* buffer,
                                                        uint32_t field_list, rec_level* level = nullptr) {
    int& error = errno;  // looked up once: the miss below clears it again
    if (!obj_begin(obj, info, field_list, true, true)) return -1;
    if (!level) level = engine_calls.current_level();
    bool released = (info->lock_word & LOCK_HELD) && obj_release_held(obj, info, obj_io_flags_of(info));
    clear_pos_for_local_db(obj, info);
    unsigned char* dest = dest_of(obj, buffer);
    unsigned char* into = dest;
    int length = static_cast<uint16_t>(get_be16(obj + OBJ_RECLEN));
    if (field_list) {
        std::memcpy(list_image, dest, length);
        into = list_image;
    }
    read_miss_positioned = false;
    int r = obj_driver_read(obj, info, read_mode(nav), into, length, field_list, level);
    lock_wait_done();
    if (released) info->lock_word &= ~LOCK_HELD;
    if (r < 0 && iserrno != ISE_LOCKED && iserrno != ISE_KEY_LOCKED) {
        // positioned where the key would be, on the driver this read chose
        int saved = iserrno;
        if (!info->map_fields.empty() && info->map_fields[0]) set_field_map(info, 0);
        error = 0;
        iserrno = 0;
        if (read_miss_positioned) positioned_state(info, 0, level);
        else obj_start_begun(obj, info, 0, into, 0);
        iserrno = saved;
    }
    info->state &= ~(OST_NO_CURRENT | OST_BACKWARD | OST_DB_INSERTED | OST_REWRITTEN);
    if (r < 0) {
        info->state |= OST_NO_CURRENT;
    } else {
        read_done(obj, info, nav, dest, into, field_list);
    }
    info->state |= OST_DIR_BOTH;
    info->reads += 1;
    proc_stat(level, STAT_READS);
    obj_stamp(info);
    info->driving_select = 0;
    return r;
}
