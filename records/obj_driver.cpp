// Driver choice, driver calls with the lock-wait retry, and the file names of objects.
#include "records/obj_driver.h"

#include <cstring>

#include "files/io.h"
#include "files/srv.h"
#include "format/bigendian.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "foundation/paths.h"
#include "records/obj_layer.h"
#include "records/obj_locks.h"

// Finds the driver that serves an object, repeats calls that met a lock, and turns an object's
// file name into the path to open. The chosen driver and descriptor are process-wide and stay in
// force until the next choice, so calls for different objects must not be mixed without choosing
// again. Resolving a name also records in the object's state where the file lives, which
// obj_io_flags and set_rdbms_local read afterwards.
io_driver cur_driver = nullptr;
unsigned char* cur_obj_desc = nullptr;
bool read_miss_positioned = false;

void choose_file_driver(unsigned char* obj, obj_info* info) {
    if (!info->kind) info->kind = static_cast<char>(obj_letter(obj));
    cur_obj_desc = obj;
    for (const file_type_entry* e = file_type_table; e->letter; e++) {
        if (e->letter == info->kind) {
            info->type = e;
            cur_driver = e->driver;
            return;
        }
    }
    fatal_error("FILE TYPE OF '%c' FOR OBJECT '%s' IS UNKNOWN", info->kind, obj_name(obj));
}

int obj_io_flags(const unsigned char* obj) { return obj_io_flags_of(obj_state(obj)); }

int obj_driver_retry_locked(int r, int op, int flags, int handle, void* buffer, int length, const void* keys,
                            int key_no, unsigned char* obj, int field_list) {
    // lock_wait decides before each repeat whether to go on; when it declines, the last failing
    // result is returned with its error number.
    while (lock_wait(obj)) {
        r = obj_driver(op, flags, handle, buffer, length, keys, key_no, obj, field_list);
        if (!(r < 0 && (iserrno == ISE_LOCKED || iserrno == ISE_KEY_LOCKED))) break;
    }
    return r;
}

const char* obj_file_name(const unsigned char* obj) {
    static char name[262];
    const obj_info* info = obj_state(obj);
    const char* raw = "";
    if (!info->open_name.empty()) raw = info->open_name.c_str();
    else if (uint32_t f = get_be24(obj + OBJ_FILE)) raw = reinterpret_cast<const char*>(op_table_base + f);
    expand_path_vars(raw, name, 259);
    int version = obj[OBJ_VERSION];
    // Only a version above 32, the space character, is appended: "cust" with version 65 becomes
    // "custA".
    if (!(info->state & OST_NO_VERSION) && version > 32) {
        size_t n = strlen(name);
        // The version character and the closing zero need two bytes, so a name that leaves only
        // one stays as it is.
        if (n < sizeof name - 1) {
            name[n] = static_cast<char>(version);
            name[n + 1] = 0;
        }
    }
    return name;
}

const char* resolve_obj_file(const unsigned char* obj) {
    obj_info* info = obj_state(obj);
    if (remote_mode == -1) srv_connect(nullptr);
    const char* name = obj_file_name(obj);
    int slot = 0;
    if (const char* path = srv_resolve_path(name, &slot)) {
        // The slot is stored plus one so that zero bits can mean no slot: slot 0 gives 0x10000000
        // and slot 2 gives 0x30000000.
        if (remote_mode == 0 || slot > 0) info->state = (info->state & ~OST_SLOT) | (uint32_t(slot + 1) << 28);
        return path;
    }
    if (name[0] == ':') {
        info->state = (info->state & ~OST_SLOT) | OST_LOCAL;
        return name + 1;
    }
    return name;
}

void set_rdbms_local(const unsigned char* obj, obj_info* info) {
    // The mode must be known before the tests below, which treat 0 differently from other values.
    if (remote_mode == -1) srv_connect(nullptr);
    int kind = obj_kind(obj, info);
    if (kind != 'I' && kind != 'D') return;
    if ((info->state & OST_LOCAL) || (remote_mode == 0 && !(info->state & OST_SLOT)) || srv_local_db())
        info->state |= OST_DB_LOCAL;
}
