/*
 * Carries out single file operations on a dict_object through the driver of its file type. Opening
 * comes first and sets the driver and handle that later operations use. These pass through one
 * shared call that refuses an unopened object and waits out locks. The current flag links them: a
 * successful read, write or restore sets it, and rewriting, deleting and saving a position need
 * it.
 */
#include "records/dict_object.h"

#include "files/desc_base.h"
#include "foundation/iserrno.h"
#include "records/obj_layer.h"
#include "records/obj_locks.h"

namespace {

// One driver call with the descriptor as the base of its offsets, repeated while the record or
// file is locked and the lock wait answers retry.
int call(dict_object& o, int op, int flags, unsigned char* buffer, int key) {
    if (o.handle < 0 || !o.driver) {
        iserrno = ISE_NOT_OPEN;
        return -1;
    }
    desc_base_scope base(o.descriptor);
    int r;
    do {
        r = o.driver(op, flags, o.handle, buffer, o.record_size, o.keys, key, o.descriptor, 0);
    } while (r < 0 && (iserrno == ISE_LOCKED || iserrno == ISE_KEY_LOCKED) && lock_wait_for(o.name, 0));
    lock_wait_done();
    return r;
}

int needs_current(dict_object& o) {
    if (o.current) return 0;
    iserrno = ISE_NO_CURRENT;
    return -1;
}

}  // namespace

int dobj_open(dict_object& o, int file_type, bool writes) {
    o.driver = file_type_driver(file_type);
    if (!o.driver || !o.descriptor) {
        iserrno = ISE_NOT_OPEN;
        return -1;
    }
    desc_base_scope base(o.descriptor);
    int fd = o.driver(IO_OPEN, writes ? 0 : IOF_READ_ONLY, 0, const_cast<char*>(o.file_name), o.record_size, o.keys,
                      0, o.descriptor, 0);
    if (fd < 0) return -1;
    o.handle = fd;
    o.current = false;
    return 0;
}

void dobj_close(dict_object& o) {
    if (o.handle < 0) return;
    desc_base_scope base(o.descriptor);
    o.driver(IO_CLOSE, 0, o.handle, nullptr, o.record_size, o.keys, 0, o.descriptor, 0);
    // The handle is cleared whatever the driver answers, so a second close does nothing.
    o.handle = -1;
    o.current = false;
}

int dobj_read(dict_object& o, int nav, int key) {
    int r = call(o, IO_READ, nav, o.record, key);
    o.current = r >= 0;
    return r;
}

int dobj_position(dict_object& o, bool after, int key) {
    // Positioning fetches no record, so a read must follow before a rewrite or delete is accepted.
    o.current = false;
    return call(o, IO_POSITION, after ? IOF_AFTER : 0, o.record, key);
}

int dobj_write(dict_object& o, int key) {
    // A key number below 1 is passed on as 1.
    int r = call(o, IO_WRITE, 0, o.record, key > 0 ? key : 1);
    if (r >= 0) o.current = true;
    return r;
}

int dobj_rewrite(dict_object& o, int key) {
    if (needs_current(o) != 0) return -1;
    return call(o, IO_REWRITE, 0, o.record, key);
}

int dobj_delete(dict_object& o, int key) {
    if (needs_current(o) != 0) return -1;
    int r = call(o, IO_DELETE, 0, o.record, key);
    // A failed delete leaves the record current, so it can be tried again.
    if (r >= 0) o.current = false;
    return r;
}

int dobj_save_position(dict_object& o, int key) {
    if (needs_current(o) != 0) return -1;
    return call(o, IO_SAVE_POS, 0, o.record, key);
}

int dobj_restore_position(dict_object& o, int key, unsigned char* buffer) {
    int r = call(o, IO_RESTORE_POS, 0, buffer ? buffer : o.record, key);
    o.current = r >= 0;
    return r;
}
