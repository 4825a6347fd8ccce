// The relational driver's entry: forwarding, the pending session, the operation table, the
// transactions and the operations that need no scan.
#include "files/io.h"
#include "files/local_io.h"
#include "files/ora_session.h"
#include "files/rdbms.h"
#include "files/rdbms_slot.h"
#include "foundation/clock.h"
#include "foundation/iserrno.h"
#include "foundation/tempfile.h"
#include "screen/wait.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

rdbms_slot rdbms_slots[RDBMS_SLOTS];
int rdbms_array_max = 20, rdbms_array_min = 1;
int rdbms_trans_state = 0;
int rdbms_trans_writes = 0;
bool rdbms_pending = true;
int rdbms_catalogue = -1;
int rdbms_idle_calls = 0;
uint64_t rdbms_last_idle = 0;

namespace {


// A positive number from the environment, or 0.
long env_count(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return 0;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return (*end == '\0' && n > 0) ? n : 0;
}

int fail(int code) {
    iserrno = code;
    return -1;
}

int op_info(void* buffer, int length, int key_no) {
    if (key_no != 0) return fail(ISE_BAD_ARG);
    dict_info info{};
    info.nkeys = -1;
    info.recsize = static_cast<int16_t>(length);
    info.idxsize = 0;
    info.nrecords = -1;
    std::memcpy(buffer, &info, sizeof info);
    return 0;
}

int op_erase(const char* path) {
    int c = rdbms_oneoff_cursor();
    if (c < 0) return -1;
    sql_table t;
    t.name = sql_table_name(path);
    int r = sql_drop_table(t) == 0 ? sql_execute(c) : -1;
    int keep = iserrno;
    ora_cursor_close(c, 1);
    iserrno = keep;
    if (rdbms_trans_state != 0) ora_set_rollback_segment();
    return r;
}

int op_exists(const char* path, unsigned char* desc) {
    int r = rdbms_table_exists(sql_table_name(path));
    if (r != 1) return r;
    int h = rdbms_open(0, path, desc, 1);
    if (h < 0) return -1;
    rdbms_close(h, desc);
    return 0;
}

int op_begin() {
    if (rdbms_trans_state == -1) ora_commit();
    int r = ora_begin();
    rdbms_trans_state = r == 0 ? 1 : 0;
    rdbms_trans_writes = 0;
    return r;
}

int op_end_session() {
    if (rdbms_trans_state == -1) ora_commit();
    else if (rdbms_trans_state == 1) ora_rollback();
    ora_close_all();
    for (auto& s : rdbms_slots) {  // their database cursors are closed
        s.cursors.clear();
        s.last_scan = -1;
        s.flags &= ~(RS_ROWID_ACTIVE | RS_ROWID_LOCKED | RS_ROW_LOCK);
    }
    rdbms_trans_state = 0;
    rdbms_trans_writes = 0;
    return 0;
}

int open_table(int flags, const char* path, unsigned char* desc) {
    int size = rdbms_array_min;
    if (flags & (IOF_INDEX_LATER | IOF_BUFFERED)) {
        flags |= IOF_INDEX_LATER | IOF_BUFFERED;
        size = rdbms_array_max;
    } else if (flags & IOF_LARGE_FETCH) {
        size = rdbms_array_max;
    }
    int h = (flags & IOF_CREATE) ? rdbms_create(flags, path, desc, size)
                                 : rdbms_open(flags, path, desc, size);
    if (h < 0 || !(flags & IOF_LOCK)) return h;
    rdbms_slot& s = rdbms_slots[h];
    int c = -1;
    bool began = rdbms_trans_state == 0;
    if (rdbms_implicit_txn() == 0) c = rdbms_oneoff_cursor();
    int r = -1;
    if (c >= 0) {
        sql_table t;
        t.name = s.name;
        r = sql_lock_table(t) == 0 ? sql_execute(c) : -1;
        int keep = iserrno;
        ora_cursor_close(c, 1);
        iserrno = keep;
    }
    if (r != 0) {
        int keep = iserrno;
        rdbms_close(h, desc);
        if (began && rdbms_trans_state == -1) {
            // the transaction begun for the lock holds nothing: end it, so that a failed
            // statement does not leave later work in a spoilt transaction
            ora_rollback();
            rdbms_trans_state = rdbms_trans_writes = 0;
        }
        iserrno = keep;
        return -1;
    }
    s.flags |= RS_TABLE_LOCK;
    return h;
}

int perform(int op, int flags, int handle, void* buffer, int length, int key_no,
            unsigned char* desc, int field_list) {
    auto* rec = static_cast<unsigned char*>(buffer);
    const char* path = static_cast<const char*>(buffer);
    int mode = flags & (IOF_MODES | IOF_LOCK | 0xF000000);
    // anything but a read may use the row buffer's rows read straight into a record
    if (op != IO_READ) rdbms_complete_rows();
    switch (op) {
    case IO_OPEN: return open_table(flags, path, desc);
    case IO_CLOSE: return rdbms_close(handle, desc);
    case IO_POSITION:
        if (!rdbms_slot_of(handle)) return fail(ISE_NOT_OPEN);
        return rdbms_start(handle, mode, rec, key_no, desc, 0, 0);
    case IO_READ: {
        if (!rdbms_slot_of(handle)) return fail(ISE_NOT_OPEN);
        bool moving = flags & (IOF_NEXT | IOF_PREV);
        int r = moving ? rdbms_read_on(handle, mode, rec, key_no, desc)
                       : rdbms_read(handle, mode, rec, key_no, desc, 1);
        if (r < 0 && iserrno == ISE_END && !moving) iserrno = ISE_NO_RECORD;
        else if (r < 0 && iserrno == ISE_NO_RECORD && moving) iserrno = ISE_END;
        return r;
    }
    case IO_WRITE: return rdbms_insert(handle, rec, desc, false);
    case IO_REWRITE: return rdbms_update(handle, flags, rec, desc, field_list);
    case IO_DELETE: return rdbms_delete(handle, desc);
    case IO_RELEASE: return rdbms_release(handle);
    case IO_ERASE: return op_erase(path);
    case IO_INFO: return op_info(buffer, length, key_no);
    case IO_SAVE_POS: {
        rdbms_slot* s = rdbms_slot_of(handle);
        if (!s || !(s->flags & RS_CURRENT) || !s->laid_out) return fail(ISE_NO_CURRENT);
        std::memcpy(pos_block, s->rowid(s->cur_row), PB_SIZE);
        return 0;
    }
    case IO_RESTORE_POS:
        if (!rdbms_slot_of(handle)) return fail(ISE_NOT_OPEN);
        return rdbms_refind(handle, rec, key_no, desc, 0, (flags & (IOF_PREV | IOF_BEFORE)) != 0);
    case IO_FINISH: return op_end_session();
    case IO_BEGIN: return op_begin();
    case IO_COMMIT: {
        int r = ora_commit();
        rdbms_trans_state = rdbms_trans_writes = 0;
        return r;
    }
    case IO_ROLLBACK: {
        int r = ora_rollback();
        rdbms_trans_state = rdbms_trans_writes = 0;
        return r;
    }
    case IO_EXISTS: return op_exists(path, desc);
    case IO_RESTORE_POS_KEY:
        if (!rdbms_slot_of(handle)) return fail(ISE_NOT_OPEN);
        rdbms_set_position(handle, desc);
        return 0;
    case IO_TEMP_NAME:
        if (temp_name(static_cast<char*>(buffer), length, 'I') < 0) return fail(errno);
        return 0;
    case IO_BEFORE_IMAGE: return rdbms_before_image(handle, rec);
    case IO_RESTART:
        if (!rdbms_slot_of(handle)) return fail(ISE_NOT_OPEN);
        rdbms_restart(handle, desc);
        return 0;
    default: return fail(ISE_BAD_ARG);
    }
}

}  // namespace

rdbms_slot* rdbms_slot_of(int handle) {
    if (handle < 0 || handle >= RDBMS_SLOTS) return nullptr;
    rdbms_slot& s = rdbms_slots[handle];
    return (s.flags & RS_IN_USE) ? &s : nullptr;
}

int rdbms_session_open(bool read_arrays) {
    if (!rdbms_pending) return 0;
    rdbms_pending = false;
    if (read_arrays) {
        long mx = env_count("TVXMAXROWARRAY"), mn = env_count("TVXMINROWARRAY");
        if (mx > 0) rdbms_array_max = mx > 1000 ? 1000 : static_cast<int>(mx);
        if (mn > 0) rdbms_array_min = mn > 1000 ? 1000 : static_cast<int>(mn);
        if (rdbms_array_min > rdbms_array_max) rdbms_array_min = rdbms_array_max;
    }
    return ora_connect("");
}

int rdbms_connect_pending() { return rdbms_session_open(false) == 0 ? 0 : 1; }

int rdbms_table_flag(int handle) {
    rdbms_slot* s = rdbms_slot_of(handle);
    if (!s || (s->flags & RS_MISSING)) return -1;
    return (s->flags & RS_NO_PROBE) ? 1 : 0;
}

int rdbms_implicit_txn() {
    if (rdbms_trans_state != 0) return 0;
    if (ora_begin() != 0) return -1;
    rdbms_trans_state = -1;
    rdbms_trans_writes = 0;
    return 0;
}

void rdbms_count_write(bool commit_now) {
    if (rdbms_trans_state != -1) return;
    if (++rdbms_trans_writes <= 20 && !commit_now) return;
    ora_commit();
    rdbms_trans_state = ora_begin() == 0 ? -1 : 0;
    rdbms_trans_writes = 0;
}

int io_rdbms(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
             unsigned char* desc, int field_list) {
    if (++rdbms_idle_calls > 100) {
        rdbms_idle_calls = 0;
        uint64_t now = tick_ms();
        if (now - rdbms_last_idle > 2000) {
            rdbms_last_idle = now;
            gui_idle();
        }
    }
    int forwarded = 0;
    if (io_would_forward(flags) &&
        io_forward('I', op, flags, handle, buffer, length, keys, key_no, desc, field_list,
                   &forwarded) &&
        op != IO_FINISH)
        return forwarded;
    sig_section guard;
    iserrno = 0;
    if (rdbms_pending) {
        // No session was ever opened: there is none to end or leave.
        if (op == IO_FINISH || op == IO_DISCONNECT) return 0;
        if (rdbms_session_open(true) != 0) return -1;
    }
    return perform(op, flags, handle, buffer, length, key_no, desc, field_list);
}
