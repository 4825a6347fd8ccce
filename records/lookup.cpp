// LOOKUP: a keyed probe through the object's second, read-only handle, so that the object's own
// position, index and currency stay as they are.
#include <cerrno>
#include <cstring>

#include "files/desc.h"
#include "files/io.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "records/engine_services.h"
#include "records/key_image.h"
#include "screen/runtime.h"
#include "records/obj_driver.h"
#include "records/obj_layer.h"
#include "records/obj_open.h"
#include "records/obj_records.h"

namespace {

// Compares the first n key parts of the record found in key_image with the searched values.
int nearest_matches(unsigned char* obj, int key_no, int n, uint32_t values) {
    uint32_t kd = get_be24(obj + OBJ_KEYS);
    while (kd && op_at(kd)[KEY_NUMBER] != key_no) kd = get_be24(op_at(kd) + KEY_NEXT);
    if (!kd) fatal_msg("Internal error - lookup");
    int part = 0;
    int same = 1;
    for (uint32_t kp = get_be24(op_at(kd) + KEY_PARTS); kp && (n <= 0 || part < n);
         kp = get_be24(op_at(kp) + KPART_NEXT), part++) {
        // Each part starts with an empty stack, so the comparison finds just the searched value
        // and the one from the record.
        expr_stack.top = -1;
        uint32_t fld = get_be24(op_at(kp) + KPART_FIELD);
        const unsigned char* f = op_at(fld);
        uint16_t size = get_be16(f + FD_SIZEWORD);
        uint16_t type = f[FD_TYPE];
        if (values) {
            engine_calls.run_ops(get_be24(op_at(values) + KVAL_CHAIN));
            values = get_be24(op_at(values) + KVAL_NEXT);
        } else if (field_under_validation.fld && field_under_validation.fld == op_at(fld)) {
            expr_push(field_under_validation.value, field_under_validation.size, type);
        } else {
            expr_push(engine_calls.field_addr(nullptr, fld, 0, obj), size, type);
        }
        // The read has replaced the search key in key_image with the record found, so the part is
        // taken from its record position.
        expr_push(key_image + rec_offs(table_offset(obj), fld), size, type);
        if (!expr_compare(CMP_EQUAL)) {
            same = 0;
            break;
        }
    }
    expr_stack.top = -1;
    // A neighbour that differs in a compared part is reported like a plain miss.
    if (!same) iserrno = ISE_NO_RECORD;
    return same;
}

}  // namespace

// Expects the search key in key_image, where a successful read leaves the record. The steps are:
// open the second handle if there is none, position it if the key changes, read the exact key,
// then perhaps the next record. Returns 0 when found, otherwise -1 with the reason in iserrno.
int lookup(uint32_t operand) {
    const unsigned char* op = op_at(operand);
    unsigned char* obj = op_at(get_be24(op + ACC_OBJECT));
    int n = op[ACC_KEY_FIELDS];
    // Without a key number this takes key 1, not the object's current key as movekeys does.
    int key_no = op[ACC_KEY_NUMBER] ? op[ACC_KEY_NUMBER] : 1;
    int mode = get_be16(op + ACC_MODE);
    uint32_t field_list = get_be24(op + ACC_FIELDS);
    uint32_t values = get_be24(op + ACC_VALUES);
    obj_info* info = obj_state(obj);
    errno = 0;
    iserrno = 0;
    set_file_driver(obj, info);
    int flags = obj_io_flags(obj);
    const void* keys = nullptr;
    // The handle is opened by the first lookup and kept in the object's state for later ones.
    if (info->lookup_handle < 0) {
        const char* path = resolve_obj_file(obj);
        set_rdbms_local(obj, info);
        if (obj_kind(obj, info) == 'I' && info->keys.empty() && load_key_desc(obj) < 0)
            io_error("OPEN (lookup)", obj, -1, 0);
        if (obj_check_layout(obj, info) < 0) io_error("OPEN (lookup)", obj, -1, 0);
        flags = obj_io_flags(obj);
        int open_flags = flags | IOF_READ_ONLY;
        if (get_be16(obj + OBJ_FLAGS) & OBJF_NO_ROWID) open_flags |= IOF_NO_ROWID;
        keys = keys_of(info);
        // The driver takes a writable buffer, so it gets a local copy of the path, cut to 261
        // characters and always terminated.
        char path_copy[262];
        std::strncpy(path_copy, path, sizeof path_copy - 1);
        path_copy[sizeof path_copy - 1] = 0;
        // Runs 1, 0, -1 and so on over repeated opens. The loop ends when the open succeeds, fails
        // for another reason, or free_file_slot returns false.
        int tries = 1;
        int h;
        while ((h = obj_driver(IO_OPEN, open_flags, -1, path_copy, obj_reclen(obj), keys, obj_key_count(obj, info),
                               obj, static_cast<int>(field_list))) < 0 &&
               (iserrno == 24 || iserrno == ISE_TOO_MANY) && free_file_slot(tries, 1)) {
            tries--;
        }
        if (h < 0) io_error("OPEN (lookup)", obj, -1, 0);
        info->lookup_handle = static_cast<int16_t>(h);
        // No lookup uses key number 0, so the first read on a new handle is sure to position it.
        info->lookup_key = 0;
    }
    keys = keys_of(info);
    int len = obj_reclen(obj);
    int r = 0;
    // Lookups by keys 2, 2 and 1 in a row position twice: for the first and the third.
    if (key_no != info->lookup_key) {
        r = obj_driver(IO_POSITION, flags, info->lookup_handle, key_image, len, keys, key_no, obj,
                       static_cast<int>(field_list));
        info->lookup_key = static_cast<int16_t>(key_no);
    }
    r = obj_driver(IO_READ, flags, info->lookup_handle, key_image, len, keys, key_no, obj, static_cast<int>(field_list));
    // After a miss the handle stands where the key would be, so reading on gives the following
    // record. With one part compared and 7 searched, a next record 7/3 is accepted, while 8/1
    // turns into a miss.
    if (r < 0 && iserrno == ISE_NO_RECORD && (mode & NAV_NEAREST)) {
        r = obj_driver(IO_READ, flags | IOF_NEXT, info->lookup_handle, key_image, len, keys, key_no, obj,
                       static_cast<int>(field_list));
        if (r >= 0 && !nearest_matches(obj, key_no, n, values)) r = -1;
        else if (r < 0) iserrno = ISE_NO_RECORD;
    }
    // Counts one read per lookup, hit or miss, even if the following record was read too.
    info->reads += 1;
    proc_stat(STAT_READS);
    return r < 0 ? -1 : 0;
}
