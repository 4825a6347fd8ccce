// Opening objects: OPEN and the opens on demand, with the retries that free a file slot.
#include "records/obj_open.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "files/io.h"
#include "files/rdbms.h"
#include "files/srv.h"
#include "format/bigendian.h"
#include "foundation/expr_stack.h"
#include "foundation/value.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "foundation/tempfile.h"
#include "records/engine_services.h"
#include "records/memfile.h"
#include "records/obj_close.h"
#include "records/obj_driver.h"
#include "records/obj_layer.h"
#include "records/obj_records.h"
#include "records/scroll.h"

// Opens an object's file for OPEN and for the accesses that find it closed. open_object first
// deals with a handle that is already open, then settles the name, state bits, driver and layout,
// and last calls open_existing or open_create, retrying while a file slot can be freed. Those two
// make the driver call and store the handle in the object's state. Failures travel as a negative
// result with the reason in iserrno, sometimes also in errno, up to the single failure exit of
// open_object.
int report_open_failures = 0;

namespace {

bool pos_empty(const unsigned char* pos) { return pos_is_null(pos); }

// Driver open bits of the open flags that both opens share.
int open_bits(int open_flags) {
    // Read-only and create are left out because they are not shared: open_existing adds
    // IOF_READ_ONLY and open_create adds IOF_CREATE.
    int bits = 0;
    if (open_flags & OPEN_EXCLUSIVE) bits |= IOF_LOCK;
    if (open_flags & OPEN_PRIVATE) bits |= IOF_PRIVATE;
    if (open_flags & OPEN_INDEX_LATER) bits |= IOF_INDEX_LATER;
    if (open_flags & OPEN_LARGE_FETCH) bits |= IOF_LARGE_FETCH;
    if (open_flags & OPEN_IN_TXN) bits |= IOF_LOCKS;
    return bits;
}

bool is_database(int kind) { return kind == 'I' || kind == 'D'; }

// Whether the descriptor gives the object a file name of its own.
bool has_file_text(const unsigned char* obj) {
    // The 24-bit field is an offset into the op table. Offset 0 and an offset that leads to an
    // empty string both count as no name.
    uint32_t f = get_be24(obj + OBJ_FILE);
    return f && reinterpret_cast<const char*>(op_table_base + f)[0];
}

// Takes the file name that the name chain leaves on the expression stack.
bool take_open_name(unsigned char* obj, obj_info* info, uint32_t name_chain) {
    engine_calls.run_ops(name_chain);
    char name[260] = "";
    // A numeric result or an empty stack leaves the name empty. For text, the low 11 bits of the
    // size are the length, cut to 259 so that the closing zero fits.
    if (expr_stack.top >= 0 && !(expr_stack.size[expr_stack.top] & FLD_STACK_NUMBER)) {
        int n = expr_stack.size[expr_stack.top] & 0x07FF;
        if (n > 259) n = 259;
        std::memcpy(name, expr_stack.value[expr_stack.top].text, n);
        name[n] = 0;
    }
    expr_stack.top = -1;
    // Trailing blanks are cut one by one, so "CUST   " becomes "CUST" and an all-blank value
    // becomes the empty name.
    for (size_t n = strlen(name); n > 0 && name[n - 1] == ' '; n--) name[n - 1] = 0;
    if (!info->open_name.empty()) {
        // When a temporary object changes its name, its old file is removed while open_name still
        // holds the old name. The same name given again keeps the file.
        if ((info->state & OST_TEMPORARY) && info->open_name != name) remove_object(obj);
        info->open_name.clear();
    }
    try {
        info->open_name = name;
    } catch (const std::bad_alloc&) {
        // Lack of memory becomes an ordinary open failure, so open_object reports it, or stays
        // quiet, as for the others.
        iserrno = ENOMEM;
        return false;
    }
    return true;
}

[[noreturn]] void report_open(unsigned char* obj, bool created) {
    char text[80];
    if (engine_calls.stmt_name()) std::snprintf(text, sizeof text, "OPEN (%s)", engine_calls.stmt_name());
    else std::snprintf(text, sizeof text, "%s", created ? "OPEN (CREATE/TRUNCATE)" : "OPEN");
    io_error(text, obj, -1, 0);
}

}  // namespace

int open_object(unsigned char* obj, uint32_t name_chain, int open_flags, uint32_t field_list, int quiet,
                int on_demand) {
    obj_info* info = obj_state(obj);
    // Kept from before the close and the rebuilding of the state: the temporary-name step below
    // must know whether the object was already temporary.
    uint32_t old_state = info->state;
    bool created = open_flags & OPEN_CREATE;
    int r = -1;
    if (info->handle >= 0) {
        // A plain reopen of an object already open in plain mode has nothing to do.
        // OPEN_CREATE_MISSING does not count as a difference, since the file is there, and neither
        // does the transaction bit.
        bool same = !name_chain && (open_flags & ~OPEN_CREATE_MISSING) == 0 &&
                    (obj_open_mode(info) & ~static_cast<int>(OST_IN_TXN)) == 0;
        // A local database table whose table flag is set goes through the close and reopen even
        // when nothing else differs.
        bool restart = obj_kind(obj, info) == 'I' && (info->state & OST_DB_LOCAL) &&
                       rdbms_table_flag(info->handle) != 0;
        if (same && !restart) return 0;
        // A database object that has joined the transaction may not be closed and reopened in it,
        // unless the open creates the file or is temporary.
        if ((info->state & OST_IN_TXN) && obj_kind(obj, info) == 'I' &&
            !(open_flags & (OPEN_CREATE | OPEN_CREATE_MISSING | OPEN_TEMPORARY))) {
            iserrno = ISE_IN_TXN_SET;
            goto failed;
        }
        uint32_t txn = info->state & OST_IN_TXN;
        close_object(obj, 0);
        info->state |= txn;
    }
    if (name_chain && !take_open_name(obj, info, name_chain)) goto failed;
    if (srv_db_locked) {
        if (open_flags & OPEN_CREATE) {
            errno = iserrno = ISE_DB_LOCKED;
            goto failed;
        }
        // With the database locked, creation is refused above and every other open becomes
        // read-only. Flags 0x0011 (exclusive, create if missing) become 0x0003 (exclusive,
        // read-only), so a missing file is then a failure and is not created.
        open_flags = (open_flags & ~(OPEN_CREATE | OPEN_CREATE_MISSING)) | OPEN_READ_ONLY;
    }
    // Only the read-only, temporary and select-keep bits survive from the old state. Mode and
    // transaction bits are copied straight from open_flags, which works because both sets use the
    // same bit values.
    info->state = (info->state & (OST_READ_ONLY | OST_TEMPORARY | OST_SELECT_KEEP)) | OST_OPENED | OST_NO_CURRENT |
                  (static_cast<uint32_t>(open_flags) & (OST_OPEN_MODE | OST_IN_TXN));
    obj_stamp(info);
    info->lock_word = (open_flags & OPEN_EXCLUSIVE) ? LOCK_EXCLUSIVE : 0;
    // The kind must change before set_file_driver, so that a temporary table created here goes to
    // the memory-file driver and not to the database.
    if ((open_flags & OPEN_CREATE) && (open_flags & OPEN_TEMPORARY) && obj_letter(obj) == 'I') info->kind = 'M';
    set_file_driver(obj, info);
    if (obj_check_layout(obj, info) < 0) goto failed;
    {
        int kind = obj_kind(obj, info);
        if (kind == 'I' && info->keys.empty() && load_key_desc(obj) < 0) goto failed;
        int database = is_database(kind) ? 1 : 0;
        // A new temporary file without a given name gets one from the driver, or from temp_name
        // when the driver supplies none. An object that was temporary before gets no new name
        // here.
        if (created && (open_flags & OPEN_TEMPORARY) && !name_chain && !(old_state & OST_TEMPORARY)) {
            char name[260];
            if (obj_driver(IO_TEMP_NAME, obj_io_flags(obj), -1, name, sizeof name, nullptr, 0, obj, 0) < 0 &&
                temp_name(name, sizeof name, obj_letter(obj)) < 0) {
                iserrno = errno;
                goto failed;
            }
            info->open_name = name;
        }
        // A memory object that names no file would share the one name of the working directory
        // with every other such object of the level: it takes a memory-file name of its own on its
        // first open and keeps it, so that its records stay its own across closes and re-opens.
        if (kind == 'M' && info->open_name.empty() && !has_file_text(obj)) {
            char name[260];
            if (obj_driver(IO_TEMP_NAME, obj_io_flags(obj), -1, name, sizeof name, nullptr, 0, obj, 0) < 0) goto failed;
            info->open_name = name;
        }
        // Runs the open again after each freed slot. It stops on success, on an error other than
        // 24 or ISE_TOO_MANY, or when free_file_slot closes nothing; tries goes 1, 0, -1 and so
        // on.
        auto with_slots = [&](auto open) {
            int tries = 1;
            int h = open();
            while (h < 0 && (iserrno == 24 || iserrno == ISE_TOO_MANY) && free_file_slot(tries, database)) {
                tries--;
                h = open();
            }
            return h;
        };
        if (created) {
            r = with_slots([&] { return open_create(obj, open_flags); });
        } else {
            r = with_slots([&] { return open_existing(obj, field_list, open_flags, engine_calls.no_index_check(), on_demand); });
            if (r < 0 && (iserrno == ENOENT || errno == ENOENT) && (open_flags & OPEN_CREATE_MISSING)) {
                // Set before the second attempt, so that its failure is reported as a failed
                // create.
                created = true;
                r = with_slots([&] { return open_create(obj, open_flags); });
            }
        }
    }
    if (r >= 0) return 0;
failed:
    // The mode bits this open asked for are taken back, so a failed open does not leave the object
    // marked with a mode it never got.
    info->state &= ~(static_cast<uint32_t>(open_flags) & (OST_OPEN_MODE | OST_IN_TXN));
    // report_open does not return, so the -1 below reaches only the callers of quiet opens.
    if (!quiet || report_open_failures) report_open(obj, created);
    return -1;
}

int do_open(unsigned char* obj, uint32_t name_chain, int open_flags, uint32_t field_list, int quiet) {
    return open_object(obj, name_chain, open_flags, field_list, quiet, 0);
}

int open_existing(unsigned char* obj, uint32_t field_list, int open_flags, int no_index_check, int on_demand) {
    obj_info* info = obj_state(obj);
    const char* path = resolve_obj_file(obj);
    set_rdbms_local(obj, info);
    int nkeys = obj_key_count(obj, info);
    int flags = obj_io_flags(obj) | open_bits(open_flags);
    if (open_flags & OPEN_READ_ONLY) flags |= IOF_READ_ONLY;
    if (no_index_check) flags |= IOF_NO_INDEX_CHECK;
    if (get_be16(obj + OBJ_FLAGS) & OBJF_NO_ROWID) flags |= IOF_NO_ROWID;
    // The no-probe bit is for opens on demand with remote_mode 0, and only when the object has no
    // slot bit and no memory file has this path.
    if (on_demand && remote_mode == 0 && !(info->state & OST_SLOT) && !memfile_exists(path)) flags |= IOF_NO_PROBE;
    const void* keys = keys_of(info);
    char path_copy[262];
    std::snprintf(path_copy, sizeof path_copy, "%s", path);
    int h = obj_driver(IO_OPEN, flags, -1, path_copy, obj_reclen(obj), keys, nkeys, obj, static_cast<int>(field_list));
    if (h >= 0) {
        // Stored before the positioning below, because obj_start works on the handle in the
        // object's state.
        info->handle = static_cast<int16_t>(h);
        scroll_reset(info->scroll, (info->state & OST_BACKWARD) ? 1 : 0, 0);
        info->state |= OST_SCROLL_STALE;
        // A position saved before the file was closed is restored on the new handle. It is cleared
        // first, so a failed restore leaves none behind and OST_NO_CURRENT stays set.
        if (!pos_empty(info->saved_pos)) {
            std::memcpy(pos_block, info->saved_pos, sizeof pos_block);
            std::memset(info->saved_pos, 0, sizeof info->saved_pos);
            int r = obj_driver_wait(IO_RESTORE_POS, obj_io_flags(obj), h, list_image, obj_reclen(obj), keys,
                                    info->cur_key, obj, 0);
            lock_wait_done();
            if (r >= 0) {
                info->state &= ~OST_NO_CURRENT;
                std::memcpy(info->saved_pos, pos_block, sizeof info->saved_pos);
                scroll_put(info->scroll, info->saved_pos, 0);
            }
        } else if (info->cur_key > 1) {
            obj_start(obj, NAV_FIRST, key_image, 0);
        }
    } else if ((iserrno == ENOENT || errno == ENOENT) && obj_kind(obj, info) == 'I') {
        // A missing database table is tried once more as a memory file of the same name. On
        // success the object stays kind 'M'; on failure kind, local bit and driver are put back,
        // so a following create sees the object unchanged.
        char kind = info->kind;
        uint32_t local = info->state & OST_DB_LOCAL;
        info->kind = 'M';
        info->state &= ~OST_DB_LOCAL;
        set_file_driver(obj, info);
        h = open_existing(obj, field_list, open_flags, no_index_check, 0);
        if (h < 0) {
            info->kind = kind;
            info->state |= local;
            set_file_driver(obj, info);
        }
    }
    // The link to a driving select is kept only when a current record was recovered.
    if (!obj_has_current(info)) info->driving_select = 0;
    return h;
}

int open_create(unsigned char* obj, int open_flags) {
    obj_info* info = obj_state(obj);
    const char* path = resolve_obj_file(obj);
    set_rdbms_local(obj, info);
    int nkeys = obj_key_count(obj, info);
    int flags = obj_io_flags(obj) | IOF_CREATE | open_bits(open_flags);
    if (get_be16(obj + OBJ_FLAGS) & OBJF_NO_ROWID) flags |= IOF_NO_ROWID;
    const void* keys = keys_of(info);
    char path_copy[262];
    std::snprintf(path_copy, sizeof path_copy, "%s", path);
    int h = obj_driver_wait(IO_OPEN, flags, -1, path_copy, obj_reclen(obj), keys, nkeys, obj, 0);
    lock_wait_done();
    // On failure the handle keeps its old value, while the key number and driving select below are
    // reset either way.
    if (h >= 0) info->handle = static_cast<int16_t>(h);
    info->cur_key = 1;
    info->driving_select = 0;
    return h;
}

int obj_dictinfo(unsigned char* obj, void* info_block, int key_no) {
    obj_info* info = obj_state(obj);
    if (info->handle < 0) {
        // Reopens quietly in the object's own mode. A result of 0 with the handle still negative
        // is turned into -1, so the driver is not called without a file.
        int r = do_open(obj, 0, obj_open_mode(info), 0, 1);
        if (r < 0 || info->handle < 0) return r < 0 ? r : -1;
    }
    set_file_driver(obj, info);
    return obj_driver(IO_INFO, obj_io_flags(obj), info->handle, info_block, obj_reclen(obj),
                      keys_of(info), key_no, obj, 0);
}
