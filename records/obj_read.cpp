// Positioning, reads, index switches and saved positions.
#include <cerrno>
#include <cstring>

#include "files/io.h"
#include "format/bigendian.h"
#include "foundation/iserrno.h"
#include "records/audit.h"
#include "records/engine_services.h"
#include "records/obj_driver.h"
#include "records/obj_layer.h"
#include "records/obj_locks.h"
#include "records/obj_open.h"
#include "records/obj_read_key.h"
#include "records/obj_records.h"
#include "records/scroll.h"

namespace {

// Direction group after a sequential read, delete or insert.
void dir_bits(obj_info* info, uint32_t alone) {
    // Any bit already in the group widens it to both directions, even when the new read goes the
    // same way: a first next read gives OST_DIR_NEXT, the second gives OST_DIR_BOTH.
    info->state |= (info->state & OST_DIR_GROUP) ? OST_DIR_BOTH : alone;
}

}  // namespace

// Positioning of an object begun (its state and driver chosen).
int obj_start_begun(unsigned char* obj, obj_info* info, int nav, void* buffer, uint32_t field_list) {
    // The caller must have run obj_begin or its equivalent, since the handle and the chosen driver
    // are used as they stand. The state afterwards is that of a positioning even when the driver
    // fails; only the result tells the difference.
    int r = obj_driver(IO_POSITION, read_mode(nav) | obj_io_flags_of(info), info->handle, dest_of(obj, buffer),
                       obj_reclen(obj), keys_of(info), info->cur_key, obj, static_cast<int>(field_list));
    lock_wait_done();
    positioned_state(info, nav, engine_calls.current_level());
    return r;
}

int obj_start(unsigned char* obj, int nav, void* buffer, uint32_t field_list) {
    obj_info* info = obj_begin(obj, field_list, true, true);
    if (!info) return -1;
    return obj_start_begun(obj, info, nav, buffer, field_list);
}

int set_index(unsigned char* obj, int key_no) {
    obj_info* info = obj_begin(obj, 0, false, false);
    if (!info) return -1;
    // A key number below 1 or the key already in use is accepted without moving the object or
    // counting a start.
    if (key_no < 1 || key_no == info->cur_key) return 0;
    // Changed before the driver calls, so saving, restoring and starting all work under the new
    // key.
    info->cur_key = static_cast<int16_t>(key_no);
    info->state &= ~OST_REWRITTEN;
    bool restored = false;
    // Keeps the object on the same record across the switch: its position is saved if none is held
    // yet, then restored under the new key.
    if (obj_has_current(info)) {
        if (pos_is_null(info->saved_pos) &&
            obj_driver(IO_SAVE_POS, obj_io_flags(obj), info->handle, key_image, obj_reclen(obj), keys_of(info),
                       info->cur_key, obj, 0) >= 0)
            std::memcpy(info->saved_pos, pos_block, sizeof info->saved_pos);
        if (!pos_is_null(info->saved_pos)) {
            std::memcpy(pos_block, info->saved_pos, sizeof pos_block);
            restored = obj_driver(IO_RESTORE_POS, obj_io_flags(obj), info->handle, list_image, obj_reclen(obj),
                                  keys_of(info), info->cur_key, obj, 0) >= 0;
        }
    }
    // Without a restored record the object goes to the first one of the new key. obj_start counts
    // that start itself, so the other branch counts by hand and a switch is counted once either
    // way.
    if (!restored) {
        obj_start(obj, NAV_FIRST, key_image, 0);
    } else {
        info->starts += 1;
        proc_stat(STAT_STARTS);
    }
    // Success even if the positioning failed; a later read has to find that out.
    return 0;
}

int obj_read_key(unsigned char* obj, int nav, void* buffer, uint32_t field_list) {
    return obj_read_key(obj, obj_state(obj), nav, buffer, field_list);
}

int obj_read_key(unsigned char* obj, obj_info* info, int nav, void* buffer, uint32_t field_list) {
    return obj_read_key_in_line(obj, info, nav, buffer, field_list);
}

int obj_read_seq(unsigned char* obj, int nav, void* buffer, uint32_t field_list) {
    // the object's state and record from one look-up of the current level (a read of an open
    // object is most of a scan's reads); the first read of a closed object opens it
    rec_level* level = engine_calls.current_level();
    obj_info* info = obj_state_in(level, obj);
    // For an open object the error codes are cleared and the driver chosen right here, which
    // spares the call of obj_begin on each read of a scan.
    if (info->handle >= 0) {
        errno = 0;
        iserrno = 0;
        set_file_driver(obj, info);
    } else {
        info = obj_begin(obj, field_list, false, false);
        if (!info) return -1;
        level = engine_calls.current_level();
    }
    // (a read with the list the field map was made from, as each read of a scan is, passes)
    if ((field_list ? field_list != info->map_list : !info->map_fields.empty() && info->map_fields[0]) &&
        check_field_list(obj, info, field_list, 0) != 0) {
        iserrno = ISE_NOT_IN_LIST;
        return -1;
    }
    int flags = obj_io_flags_of(info);
    // A lock held on the record being left is given up before the read moves on. The result is
    // remembered because the lock word is corrected only after the driver calls.
    bool released = obj_release_before(obj, info, flags);
    if (info->state & OST_DB_LOCAL) clear_pos_for_local_db(obj, info);
    bool next = nav & NAV_NEXT;
    int lock = (nav & NAV_LOCK) ? IOF_LOCK : 0;
    int mode = flags | (next ? IOF_NEXT : IOF_PREV) | lock | (nav & NAV_KEEP_PARTS);
    unsigned char* dest = buffer ? static_cast<unsigned char*>(buffer) : obj_record_in(level, obj);
    // With a field list the driver fills list_image, and read_done copies just the listed fields,
    // so the others keep their contents in the destination.
    unsigned char* into = field_list ? list_image : dest;
    // The cast keeps the length between 0 and 65535: bytes 9C 40 mean 40000.
    int r = cur_driver(IO_READ, mode, info->handle, into, static_cast<uint16_t>(get_be16(obj + OBJ_RECLEN)),
                       const_cast<void*>(keys_of(info)), info->cur_key, obj, static_cast<int>(field_list));
    // The record that was locked is the one now positioned on: wait for it, then read it as current.
    while (r < 0 && (iserrno == ISE_LOCKED || iserrno == ISE_KEY_LOCKED) && lock_wait(obj))
        r = obj_driver(IO_READ, flags | IOF_CURRENT | lock, info->handle, into, obj_reclen(obj), keys_of(info),
                       info->cur_key, obj, static_cast<int>(field_list));
    lock_wait_done();
    // Must come before read_done, which sets LOCK_HELD for a locking read; in the other order the
    // bit of the new lock would be wiped.
    if (released) info->lock_word &= ~LOCK_HELD;
    info->state &= ~(OST_NO_CURRENT | OST_REWRITTEN);
    if (r < 0) {
        // A failed read leaves saved_pos alone and records the side it failed on: next sets
        // OST_AFTER_PREV, previous sets OST_BEFORE_NEXT.
        info->state |= next ? OST_AFTER_PREV : OST_BEFORE_NEXT;
    } else {
        read_done(obj, info, nav, dest, into, field_list);
        dir_bits(info, next ? OST_DIR_NEXT : OST_DIR_PREV);
    }
    // Failed reads are counted and stamped too.
    info->reads += 1;
    proc_stat(STAT_READS);
    obj_stamp(info);
    info->driving_select = 0;
    return r;
}

int read_current(unsigned char* obj, int nav, void* buffer, uint32_t field_list) {
    obj_info* info = obj_begin(obj, field_list, false, true);
    if (!info) return -1;
    // There must be a current record to read again; otherwise the call ends with ISE_NO_CURRENT
    // before any lock is released.
    if (!obj_has_current(info)) {
        iserrno = ISE_NO_CURRENT;
        return -1;
    }
    int flags = obj_io_flags(obj);
    // A locking read keeps the lock already held, so the record is not free for another process in
    // between. Only a plain read lets it go.
    bool released = (nav & NAV_LOCK) ? false : obj_release_before(obj, info, flags);
    if (obj_kind(obj, info) != 'I') std::memset(pos_block, 0, sizeof pos_block);
    unsigned char* dest = dest_of(obj, buffer);
    unsigned char* into = field_list ? list_image : dest;
    int mode = flags | IOF_CURRENT | ((nav & NAV_LOCK) ? IOF_LOCK : 0);
    int r = obj_driver_wait(IO_READ, mode, info->handle, into, obj_reclen(obj), keys_of(info), info->cur_key, obj,
                            static_cast<int>(field_list));
    lock_wait_done();
    if (released) info->lock_word &= ~LOCK_HELD;
    // The direction group and driving_select stay as they were, unlike in obj_read_seq, because
    // the object does not move.
    info->state &= ~(OST_NO_CURRENT | OST_REWRITTEN);
    if (r < 0) info->state |= OST_BEFORE_NEXT;
    else read_done(obj, info, nav, dest, into, field_list);
    info->reads += 1;
    proc_stat(STAT_READS);
    obj_stamp(info);
    return r;
}

int get_before_image(unsigned char* obj, void* buffer, uint32_t field_list) {
    obj_info* info = obj_state(obj);
    // A closed object is not opened for this: it gives -1. The call changes no state bits, lock
    // word or read counts, so it can come between other reads.
    if (info->handle < 0) return -1;
    set_file_driver(obj, info);
    unsigned char* dest = dest_of(obj, buffer);
    unsigned char* into = field_list ? list_image : dest;
    int r = obj_driver(IO_BEFORE_IMAGE, obj_io_flags(obj), info->handle, into, obj_reclen(obj), keys_of(info),
                       info->cur_key, obj, static_cast<int>(field_list));
    if (r >= 0 && field_list) copy_field_list(obj, field_list, dest, list_image);
    return r;
}

int obj_save_position(unsigned char* obj) {
    // Clears the shared block so that another object's position is not taken for this one.
    std::memset(pos_block, 0, sizeof pos_block);
    obj_info* info = obj_begin(obj, 0, false, false);
    if (!info) return -1;
    if (!obj_has_current(info)) {
        iserrno = ISE_NO_CURRENT;
        return -1;
    }
    int r = obj_driver(IO_SAVE_POS, obj_io_flags(obj), info->handle, key_image, obj_reclen(obj), keys_of(info),
                       info->cur_key, obj, 0);
    // The position ends up in two places: pos_block for the caller, and saved_pos for set_index
    // and a later reopen.
    if (r >= 0) std::memcpy(info->saved_pos, pos_block, sizeof info->saved_pos);
    return r;
}

int obj_restore_position(unsigned char* obj, uint32_t field_list, int read) {
    if (pos_is_null(pos_block)) return -1;
    unsigned char pos[PB_SIZE];
    // pos_block is the input here, but obj_begin may open the object, and open_existing loads that
    // same block with the object's own saved position. The copy keeps the caller's position until
    // it is put back below.
    std::memcpy(pos, pos_block, sizeof pos);
    obj_info* info = obj_begin(obj, field_list, true, true);
    if (!info) return -1;
    std::memcpy(pos_block, pos, sizeof pos);
    info->state &= ~(OST_NO_CURRENT | OST_REWRITTEN);
    // Without read, the key-only operation is used. Either way the driver gets key_image as its
    // buffer, so the object's record area is not passed to it.
    int r = obj_driver(read ? IO_RESTORE_POS : IO_RESTORE_POS_KEY, obj_io_flags(obj), info->handle, key_image,
                       obj_reclen(obj), keys_of(info), info->cur_key, obj, static_cast<int>(field_list));
    if (r >= 0) {
        // Remembers what the driver left in pos_block, which need not be the block passed in, and
        // returns 0 in place of the driver's own result.
        std::memcpy(info->saved_pos, pos_block, sizeof info->saved_pos);
        return 0;
    }
    info->state |= OST_AFTER_PREV;
    return -1;
}
