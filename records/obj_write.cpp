// Inserts, rewrites (with the merge of concurrent changes of database records) and deletes.
#include <cerrno>
#include <cstring>

#include "files/desc.h"
#include "files/io.h"
#include "files/srv.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "records/audit.h"
#include "records/obj_driver.h"
#include "records/obj_layer.h"
#include "records/obj_locks.h"
#include "records/obj_open.h"
#include "records/obj_records.h"

namespace {

// Writes an object's records through obj_driver_wait: inserts, rewrites and deletes. Each
// operation first stops if the database refuses writes, then joins an open transaction, makes sure
// a key number is set and calls the driver. Afterwards it settles the lock word, the state bits,
// the counters and the time stamp. A rewrite of an 'I' record that is not locked first passes
// through merge_update, which leaves the merged image in the shared key_image. Rewrites and
// deletes need a current record; inserts do not.
void dir_bits(obj_info* info, uint32_t alone) {
    info->state |= (info->state & OST_DIR_GROUP) ? OST_DIR_BOTH : alone;
}

// Refused while the file server has flagged the database locked or read-only.
bool db_refuses() {
    if (!srv_db_locked) return false;
    errno = iserrno = ISE_NOT_OPEN;
    return true;
}

// The object's state with its driver set, for a rewrite or delete of its current record; null
// when the database refuses writes or there is no current record (ISE_NO_CURRENT).
obj_info* current_to_write(unsigned char* obj) {
    obj_info* info = obj_state(obj);
    if (db_refuses()) return nullptr;
    set_file_driver(obj, info);
    // A negative handle counts as no current record, so callers that get a state back can pass its
    // handle on unchecked.
    if (!obj_has_current(info) || info->handle < 0) {
        iserrno = ISE_NO_CURRENT;
        return nullptr;
    }
    return info;
}

void join_all_objects_txn(obj_info* info) {
    if (txn_state == 1) info->state |= OST_IN_TXN;
}

}  // namespace

int obj_insert(unsigned char* obj, int nav, void* buffer) {
    obj_info* info = obj_begin(obj, 0, true, false);
    if (!info) return -1;
    if (db_refuses()) return -1;
    join_all_objects_txn(info);
    if (info->cur_key < 1) info->cur_key = 1;
    int flags = obj_io_flags(obj);
    // The answer is kept until the driver has returned: LOCK_HELD is cleared only after the write.
    bool released = obj_release_before(obj, info, flags);
    int kind = obj_kind(obj, info);
    if ((info->state & OST_DB_LOCAL) && kind != 'I') std::memset(pos_block, 0, sizeof pos_block);
    unsigned char* record = buffer ? static_cast<unsigned char*>(buffer) : obj_record(obj);
    int r = obj_driver_wait(IO_WRITE, flags | read_mode(nav), info->handle, record, obj_reclen(obj), keys_of(info),
                            info->cur_key, obj, 0);
    lock_wait_done();
    if (released) info->lock_word &= ~LOCK_HELD;
    // The insert is first taken to leave no current record. Only a successful one on a kind other
    // than 'I' and 'D' takes both bits back and keeps pos_block as the saved position.
    info->state |= OST_DB_INSERTED | OST_NO_CURRENT;
    if (r == 0) {
        dir_bits(info, OST_DIR_INSERT);
        if (info->audit) audit_log(obj, record, IO_WRITE);
        if (kind != 'I' && kind != 'D') {
            info->state &= ~(OST_DB_INSERTED | OST_NO_CURRENT);
            std::memcpy(info->saved_pos, pos_block, sizeof info->saved_pos);
        }
    }
    // Failed inserts are counted and stamped too, and they also reset driving_select.
    info->writes += 1;
    proc_stat(STAT_INSERTS);
    obj_stamp(info);
    info->driving_select = 0;
    return r;
}

// Three-way merge, decided for each occurrence on its own. With before 5 and new 7: now 5 becomes
// 7, now 6 is refused with ISE_CHANGED, and now 7 is accepted unless strict. On -1, occurrences
// ahead of the conflict may already have been changed in now.
int merge_field(uint32_t fld, const unsigned char* new_value, const unsigned char* before, unsigned char* now,
                int strict) {
    const unsigned char* f = op_at(fld);
    int size = get_be16(f + FD_ELEMENT);
    int occurs = get_be16(f + FD_OCCURS);
    if (occurs < 1) occurs = 1;
    for (int e = 0; e < occurs; e++) {
        const unsigned char* n = new_value + e * size;
        const unsigned char* b = before + e * size;
        unsigned char* c = now + e * size;
        if (std::memcmp(n, b, size) == 0) continue;        // unchanged here: keep the other change
        if (std::memcmp(c, n, size) == 0) {                 // already the new value
            if (strict) {
                iserrno = ISE_CHANGED;
                return -1;
            }
            continue;
        }
        if (std::memcmp(c, b, size) != 0) {                 // changed there too
            iserrno = ISE_CHANGED;
            return -1;
        }
        std::memcpy(c, n, size);
    }
    return 0;
}

// Compares the caller's record, the before image and the record as re-read, field by field at the
// same offsets. The result builds up in key_image, so the caller's buffer stays unchanged; null
// means a refusal or a failed read.
unsigned char* merge_update(unsigned char* obj, uint32_t field_list, void* buffer, int strict) {
    unsigned char* record = buffer ? static_cast<unsigned char*>(buffer) : obj_record(obj);
    // The re-read below fills key_image, which would destroy the new values if they were there.
    if (record == key_image) {
        iserrno = ISE_NOT_LOCKED;
        return nullptr;
    }
    static unsigned char before[WORK_BUFFER_SIZE];
    if (get_before_image(obj, before, 0) < 0) return nullptr;
    // The re-read asks for the lock, so that the record compared here is still the one on file
    // when the rewrite follows.
    if (read_current(obj, NAV_LOCK, key_image, 0) < 0) return nullptr;
    uint32_t o = table_offset(obj);
    auto merge = [&](uint32_t fld) {
        int at = rec_offs(o, fld);
        return merge_field(fld, record + at, before + at, key_image + at, strict);
    };
    // Fields outside the list keep the value just read, even where the caller's buffer differs.
    if (field_list) {
        for (uint32_t l = field_list; l; l = get_be24(op_at(l)))
            if (merge(get_be24(op_at(l) + FLN_FIELD)) < 0) return nullptr;
    } else {
        for (uint32_t m = get_be24(obj + OBJ_MEMBERS); m; m = get_be24(op_at(m) + RECF_NEXT_OBJ)) {
            uint32_t fld = get_be24(op_at(m) + RECF_FIELD);
            if (fld && merge(fld) < 0) return nullptr;
        }
    }
    return key_image;
}

int obj_update(unsigned char* obj, int nav, void* buffer, uint32_t field_list) {
    obj_info* info = current_to_write(obj);
    if (!info) return -1;
    // The check also runs without a field list when the object's field map is in use, since a
    // whole-record rewrite could touch fields outside the map.
    if ((field_list || (!info->map_fields.empty() && info->map_fields[0])) &&
        check_field_list(obj, info, field_list, 1) != 0) {
        iserrno = ISE_NOT_IN_LIST;
        return -1;
    }
    errno = 0;
    iserrno = 0;
    join_all_objects_txn(info);
    int flags = obj_io_flags(obj);
    const void* keys = keys_of(info);
    unsigned char* record = buffer ? static_cast<unsigned char*>(buffer) : obj_record(obj);
    // Sampled before the merge, whose re-read asks for a lock, so that the release below can tell
    // the caller's lock from one taken here.
    bool held_before = info->lock_word & LOCK_HELD;
    if (obj_kind(obj, info) == 'I' && !held_before && info->lock_word != LOCK_EXCLUSIVE &&
        !(info->state & (OST_EXCLUSIVE | OST_TEMPORARY))) {
        unsigned char* merged = merge_update(obj, field_list, record, nav & NAV_STRICT_MERGE);
        if (!merged) {
            // A refused merge ends before the driver call: the lock is given up where allowed and
            // no rewrite is counted.
            if (obj_release_before(obj, info, flags)) info->lock_word &= ~LOCK_HELD;
            return -1;
        }
        // From here on key_image is what the driver writes and the audit logs.
        record = merged;
    }
    if (info->cur_key < 1) info->cur_key = 1;
    int r = obj_driver_wait(IO_REWRITE, flags | read_mode(nav) | IOF_CURRENT, info->handle, record, obj_reclen(obj),
                            keys, info->cur_key, obj, static_cast<int>(field_list));
    lock_wait_done();
    // The lock outlives the rewrite if the caller passed NAV_LOCK and already held it; otherwise
    // obj_release_before decides.
    if (!((nav & NAV_LOCK) && held_before) && obj_release_before(obj, info, flags)) info->lock_word &= ~LOCK_HELD;
    if (r == 0) {
        info->state &= ~OST_NO_CURRENT;
        info->state |= OST_REWRITTEN | OST_DIR_REWRITE;
        if (info->audit) audit_log(obj, record, IO_REWRITE);
    }
    info->updates += 1;
    proc_stat(STAT_REWRITES);
    obj_stamp(info);
    return r;
}

int obj_delete(unsigned char* obj) {
    obj_info* info = current_to_write(obj);
    if (!info) return -1;
    errno = 0;
    iserrno = 0;
    join_all_objects_txn(info);
    if (info->cur_key < 1) info->cur_key = 1;
    // The driver and the audit get key_image, so the object's own record buffer is not handed
    // over.
    int r = obj_driver_wait(IO_DELETE, obj_io_flags(obj), info->handle, key_image, obj_reclen(obj), keys_of(info),
                            info->cur_key, obj, 0);
    lock_wait_done();
    info->state &= ~OST_REWRITTEN;
    info->state |= OST_BEFORE_NEXT;
    if (lock_release_allowed(info)) info->lock_word &= ~LOCK_HELD;
    if (r == 0) {
        dir_bits(info, OST_DIR_DELETE);
        if (info->audit) audit_log(obj, key_image, IO_DELETE);
    }
    info->deletes += 1;
    proc_stat(STAT_DELETES);
    obj_stamp(info);
    return r;
}
