// Record operations on objects: positioning, keyed and sequential reads, re-reads, inserts,
// rewrites with the merge of concurrent changes, deletes, index switches, saved positions and
// LOOKUP through the second handle.
#pragma once

#include <cstdint>

#include "files/io.h"

// Navigation flags (nav_flags) of the record operations.
enum : int {
    NAV_NEXT = 0x0001,
    NAV_PREVIOUS = 0x0002,
    NAV_SAME = 0x0004,
    NAV_DIFFERENT = 0x0008,
    NAV_FIRST = 0x0010,
    NAV_LAST = 0x0020,
    NAV_LOCK = 0x0040,
    NAV_CURRENT = 0x0080,
    NAV_BEFORE = 0x0100,
    NAV_AFTER = 0x0200,
    NAV_NEAREST = 0x1000,
    NAV_LOOKUP = 0x4000,
    NAV_STRICT_MERGE = 0x10000,
    NAV_KEEP_PARTS = 0x0F000000,
};

// Codes of the record operations' own refusals.
enum : int {
    ISE_NOT_LOCKED = 10003,      // merge asked to merge key_image itself
    ISE_NOT_IN_LIST = 10007,     // fields outside the field map
    ISE_CHANGED = 10011,         // record changed by another process
};

// Driver mode bits of nav_flags: the first of next, previous, first, last, before, after,
// current that is set; lock adds 0x8000.
int read_mode_of_directions(int nav_flags);
inline int read_mode(int nav_flags) {
    constexpr int directions = NAV_NEXT | NAV_PREVIOUS | NAV_FIRST | NAV_LAST | NAV_BEFORE | NAV_AFTER | NAV_CURRENT;
    if (!(nav_flags & directions)) return (nav_flags & NAV_LOCK) ? IOF_LOCK : 0;  // a keyed read
    return read_mode_of_directions(nav_flags);
}
// True when all 18 bytes are zero.
bool pos_is_null(const unsigned char* pos);

// buffer null = the object's record buffer; field_list 0 = the whole record.
int obj_start(unsigned char* obj, int nav_flags, void* buffer, uint32_t field_list);
int set_index(unsigned char* obj, int key_no);
int obj_read_key(unsigned char* obj, int nav_flags, void* buffer, uint32_t field_list);
// The same with the object's state (obj_state(obj)) already at hand.
int obj_read_key(unsigned char* obj, obj_info* info, int nav_flags, void* buffer, uint32_t field_list);
int obj_read_seq(unsigned char* obj, int nav_flags, void* buffer, uint32_t field_list);
int read_current(unsigned char* obj, int nav_flags, void* buffer, uint32_t field_list);
int get_before_image(unsigned char* obj, void* buffer, uint32_t field_list);
int obj_insert(unsigned char* obj, int nav_flags, void* buffer);
int obj_update(unsigned char* obj, int nav_flags, void* buffer, uint32_t field_list);
unsigned char* merge_update(unsigned char* obj, uint32_t field_list, void* buffer, int strict);
int merge_field(uint32_t fld, const unsigned char* new_value, const unsigned char* before, unsigned char* now,
                int strict);
int obj_delete(unsigned char* obj);
int obj_save_position(unsigned char* obj);
int obj_restore_position(unsigned char* obj, uint32_t field_list, int read);

// LOOKUP by a GET operand (offset in the operations table); the key values are in key_image
// and the record found lands there. 0 or -1.
int lookup(uint32_t get_operand);
