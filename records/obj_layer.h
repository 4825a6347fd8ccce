// The object layer's process-wide state and the helpers its files share.
#pragma once

#include <cerrno>
#include <cstdint>

#include "files/io.h"
#include "foundation/iserrno.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "records/engine_services.h"
#include "records/obj_driver.h"
#include "records/obj_info.h"
#include "records/rec_level.h"

// Work buffers: key values and key reads; reads with a field list.
extern unsigned char key_image[4096];
extern unsigned char list_image[4096];
constexpr int WORK_BUFFER_SIZE = 4096;

// Every open and access stores this in what it touched, then increments it.
extern uint32_t io_use_clock;
inline void obj_stamp(obj_info* info) { info->stamp = io_use_clock++; }

// The object's key descriptors as the drivers take them (null when it has none).
inline const void* keys_of(const obj_info* info) { return info->keys.empty() ? nullptr : info->keys.data(); }


// One driver call on the object's current driver with its descriptor.
inline int obj_driver(int op, int flags, int handle, void* buffer, int length, const void* keys, int key_no,
                      unsigned char* obj, int field_list) {
    return cur_driver(op, flags, handle, buffer, length, const_cast<void*>(keys), key_no, obj, field_list);
}
// The call repeated after it failed (result r) with 107 or 144, while lock_wait answers retry
// and the call fails the same way; the last result.
int obj_driver_retry_locked(int r, int op, int flags, int handle, void* buffer, int length, const void* keys,
                            int key_no, unsigned char* obj, int field_list);
// The same, repeated while it fails with 107 or 144 and lock_wait answers retry.
inline int obj_driver_wait(int op, int flags, int handle, void* buffer, int length, const void* keys, int key_no,
                           unsigned char* obj, int field_list) {
    int r = obj_driver(op, flags, handle, buffer, length, keys, key_no, obj, field_list);
    if (r < 0 && (iserrno == ISE_LOCKED || iserrno == ISE_KEY_LOCKED))
        r = obj_driver_retry_locked(r, op, flags, handle, buffer, length, keys, key_no, obj, field_list);
    return r;
}

// Whether a held record lock may be released now: outside the transaction, or the transaction
// releases locks as usual.
bool lock_release_allowed(const obj_info* info);

// Bumps one counter of the running procedure's statistics (or the sink): of the level given (the
// current one, looked up already), or of the current level.
inline void proc_stat(rec_level* level, int counter) {
    if (level) level->proc_stats[counter] += 1;
}
inline void proc_stat(int counter) { proc_stat(engine_calls.current_level(), counter); }

// An object's state and record in a level the caller looked up (obj_state and obj_record for
// the current level, without a second look-up).
inline obj_info* obj_state_in(rec_level* level, const unsigned char* obj) {
    return &level->objects[get_be16(obj + OBJ_NUMBER)];
}
inline unsigned char* obj_record_in(rec_level* level, const unsigned char* obj) {
    return level->data + get_be24(obj + OBJ_RECORD);
}

// Number of keys the drivers see: key nodes up to the first database-only key, unless the
// object is served by this process's own database connection.
int obj_key_count(const unsigned char* obj, const obj_info* info);

// The record at a 24-bit offset of the current operations table (null for 0), writable: the
// record layer keeps an open object's state in its descriptor.
inline unsigned char* op_at(uint32_t offset) { return const_cast<unsigned char*>(table_link(offset)); }

// 0, or -1 with iserrno 132 (record longer than the work buffers) or 102 (a key the drivers
// cannot hold) for an object that must not be opened.
int obj_check_layout(const unsigned char* obj, const obj_info* info);

// Common first steps of a record operation: opens on demand (clearing saved_pos first when
// asked), brings the field map up to date when asked, clears the error numbers and sets the
// driver. The object's state, or null when the open failed.
obj_info* obj_begin(unsigned char* obj, uint32_t field_list, bool clear_saved, bool update_map);
// The same for a caller that holds the object's state already (obj_state(obj)): an open object
// whose field map stays as it is (no field list now or before: most reads) takes the steps in
// line, the others obj_begin_full.
obj_info* obj_begin_full(unsigned char* obj, obj_info* info, uint32_t field_list, bool clear_saved, bool update_map);
inline obj_info* obj_begin(unsigned char* obj, obj_info* info, uint32_t field_list, bool clear_saved,
                           bool update_map) {
    if (info->handle < 0 || (update_map && (field_list || (!info->map_fields.empty() && info->map_fields[0]))))
        return obj_begin_full(obj, info, field_list, clear_saved, update_map);
    errno = 0;
    iserrno = 0;
    set_file_driver(obj, info);
    return info;
}
// Releases a held record lock when that is allowed, keeping iserrno; true when it did (the
// caller clears the bit, before a read or insert after its operation). obj_release_held: the
// same for an object that holds one.
bool obj_release_held(unsigned char* obj, obj_info* info, int io_flags);
inline bool obj_release_before(unsigned char* obj, obj_info* info, int io_flags) {
    return (info->lock_word & LOCK_HELD) && obj_release_held(obj, info, io_flags);
}
// The lock-wait message is removed (after an operation's last driver call).
void lock_wait_clear();
extern bool lock_wait_shown;  // the lock-wait message is on the status line
inline void lock_wait_done() {
    if (lock_wait_shown) lock_wait_clear();
}

// The objects of the current level in list order: the first obj_desc, and the next one.
unsigned char* first_object();
unsigned char* next_object(const unsigned char* obj);
