// Table slots: allocation, opening with a probe, creating a table with its columns and
// indexes, and closing.
#include "files/desc.h"
#include "files/desc_base.h"
#include "files/io.h"
#include "files/ora_session.h"
#include "files/rdbms_slot.h"
#include "files/storage_clause.h"
#include "foundation/iserrno.h"

#include <string>

// A handle is the index of an entry in the shared rdbms_slots array. Opening claims a free entry
// and probes the table by starting a scan on it; creating replaces the table, then builds its
// indexes at once or leaves them to the close. Closing writes out buffered rows, builds postponed
// indexes, ends an implicit transaction that no slot needs any more and frees the entry. A failed
// open or create closes its slot again and keeps the first error code in iserrno.
void ora_grant_schema(const char* table, const char* object);

namespace {

// A private table is its owner's alone: no grants to the schema.
constexpr int OPT_OWNER_ONLY = IOF_PRIVATE;

// The entry is reset before use, so nothing of an earlier table shows through. An array size of 0
// or less becomes 1.
int slot_alloc(int flags, const char* path, int array_size) {
    for (int i = 0; i < RDBMS_SLOTS; ++i) {
        rdbms_slot& s = rdbms_slots[i];
        if (s.flags & RS_IN_USE) continue;
        s = rdbms_slot{};
        s.flags = RS_IN_USE | RS_UNTOUCHED;
        s.array_size = array_size > 0 ? array_size : 1;
        s.name = sql_table_name(path);
        s.path = path ? path : "";
        if (flags & IOF_NO_ROWID) s.flags |= RS_NO_ROWID;
        return i;
    }
    iserrno = ISE_TOO_MANY;
    return -1;
}

// Closes the slot of a failed open, keeping the failure's code.
int fail_closed(int h, unsigned char* desc) {
    int keep = iserrno;
    rdbms_close(h, desc);
    iserrno = keep;
    return -1;
}

const unsigned char* object_record(const unsigned char* desc) {
    return data_base ? data_base + get_be24(desc + OBJ_RECORD) : nullptr;
}

const char* object_name(const unsigned char* desc) {
    uint32_t n = get_be24(desc + OBJ_NAME);
    return table_text(n);
}

// The builder runs as the argument, so its statement is ready before sql_execute; a nonzero result
// runs nothing.
int run_on(int cursor, int built) { return built == 0 ? sql_execute(cursor) : -1; }

// Indexes count from 1, because rdbms_create passes 0 to storage_clause_for for the table itself.
// The first failure stops the loop and leaves the earlier indexes in place.
int create_indexes(rdbms_slot& s, int cursor, unsigned char* desc) {
    for (size_t k = 0; k < s.keys.size(); ++k) {
        std::string clause;
        if (!(s.flags & RS_NO_STORAGE)) {
            const char* c = storage_clause_for(desc, s.path.c_str(), static_cast<int>(k + 1));
            if (c) clause = c;
        }
        if (run_on(cursor, sql_create_index(s.table, s.keys[k], static_cast<int>(k + 1), clause,
                                            (s.flags & RS_NO_STORAGE) != 0)))
            return -1;
    }
    return 0;
}

}  // namespace

int rdbms_open(int flags, const char* path, unsigned char* desc, int array_size) {
    int h = slot_alloc(flags, path, array_size);
    if (h < 0) return -1;
    rdbms_slot& s = rdbms_slots[h];
    s.flags |= RS_OPENING;
    if (flags & IOF_NO_PROBE) {
        s.flags |= RS_NO_PROBE;
        s.flags &= ~RS_OPENING;
        return h;
    }
    int key = desc[OBJ_FILE_TYPE] == 'D' ? 0 : 1;
    if (key == 1 && !rdbms_key_def(desc, 1)) key = 0;
    // Under RS_OPENING rdbms_start asks for zero rows: the statement runs, but no row is buffered.
    if (rdbms_start(h, IOF_FIRST, object_record(desc), key, desc, 0, 0) != 0) {
        if (iserrno == ISE_NO_RECORD) iserrno = 2;
        return fail_closed(h, desc);
    }
    s.flags &= ~RS_OPENING;
    return h;
}

int rdbms_create(int flags, const char* path, unsigned char* desc, int array_size) {
    int h = slot_alloc(flags, path, array_size);
    if (h < 0) return -1;
    rdbms_slot& s = rdbms_slots[h];
    if (flags & IOF_TEMPORARY) s.flags |= RS_NO_STORAGE;
    int c = rdbms_oneoff_cursor();
    if (c < 0) return fail_closed(h, desc);
    // Closing the cursor may change iserrno, so the code is put back. In done(fail_closed(h,
    // desc)) the slot is closed first, then the cursor.
    auto done = [&](int r) {
        int keep = iserrno;
        ora_cursor_close(c, 1);
        iserrno = keep;
        return r;
    };
    if (rdbms_row_layout(s, desc) != 0) return done(fail_closed(h, desc));
    // Only 1031 leads to the emptying; after any other failed drop, as of a table that does not
    // exist, the creation below decides.
    if (run_on(c, sql_drop_table(s.table)) != 0 && iserrno == 1031) {
        // not ours to drop: empty it under a table lock and open it as it is
        if (rdbms_implicit_txn() == 0 && run_on(c, sql_lock_table(s.table)) == 0 &&
            run_on(c, sql_empty_table(s.table)) == 0) {
            // Cursor and slot go first, since rdbms_open claims a slot of its own; s must not be
            // used after this.
            done(0);
            rdbms_close(h, desc);
            return rdbms_open(flags & ~IOF_CREATE, path, desc, array_size);
        }
    }
    std::string clause;
    if (!(flags & IOF_TEMPORARY)) {
        const char* cl = storage_clause_for(desc, path, 0);
        if (cl) clause = cl;
    }
    if (sql_create_table(c, s.table, clause) != 0) return done(fail_closed(h, desc));
    auto drop_and_fail = [&]() {
        int keep = iserrno;
        if (sql_drop_table(s.table) == 0) sql_execute(c);
        iserrno = keep;
        return done(fail_closed(h, desc));
    };
    if (!s.table.desc_cols.empty() && run_on(c, sql_add_desc_columns(s.table)) != 0)
        return drop_and_fail();
    if (flags & IOF_BUFFERED) s.flags |= RS_BUFFERED;
    if (flags & IOF_INDEX_LATER) s.flags |= RS_INDEX_LATER;
    else if (create_indexes(s, c, desc) != 0)
        return done(fail_closed(h, desc));
    done(0);
    if (!(flags & (OPT_OWNER_ONLY | IOF_TEMPORARY))) ora_grant_schema(s.name.c_str(), object_name(desc));
    if (rdbms_trans_state != 0) ora_set_rollback_segment();
    return h;
}

int rdbms_close(int handle, unsigned char* desc) {
    if (handle < 0 || handle >= RDBMS_SLOTS) return 0;
    rdbms_slot& s = rdbms_slots[handle];
    if (!(s.flags & RS_IN_USE)) return 0;
    int keep = iserrno, result = 0;
    if ((s.flags & RS_BUFFERED) && s.rows_in_buf > 0 && rdbms_insert(handle, nullptr, desc, true) != 0) {
        result = -1;
        keep = iserrno;
    }
    rdbms_cursor_free_all(s);
    if (s.flags & RS_INDEX_LATER) {
        s.flags &= ~RS_INDEX_LATER;
        int c = rdbms_oneoff_cursor();
        bool ok = c >= 0 && desc && create_indexes(s, c, desc) == 0;
        if (c >= 0) ora_cursor_close(c, 1);
        // Any failure here, a null desc included, is reported as ISE_DUPLICATE, even over a code
        // kept from writing the buffered rows.
        if (!ok) {
            result = -1;
            keep = ISE_DUPLICATE;
        }
    }
    // Under an implicit transaction (state -1) a table lock is handed on as a row lock, so that
    // the block below ends both kinds.
    if (s.flags & RS_TABLE_LOCK) {
        s.flags &= ~RS_TABLE_LOCK;
        if (rdbms_trans_state == -1) s.flags |= RS_ROW_LOCK;
    }
    if (s.flags & RS_ROW_LOCK) {
        s.flags &= ~RS_ROW_LOCK;
        // This slot's lock bits are off by now, so the loop finds only other slots' locks; the
        // commit waits until the last of them is gone.
        bool held = false;
        for (auto& o : rdbms_slots)
            if ((o.flags & RS_IN_USE) && (o.flags & (RS_TABLE_LOCK | RS_ROW_LOCK))) held = true;
        if (rdbms_trans_state == -1 && !held) {
            ora_commit();
            rdbms_trans_state = rdbms_trans_writes = 0;
        }
    }
    if (handle == rdbms_catalogue) rdbms_catalogue = -1;
    s = rdbms_slot{};
    iserrno = keep;
    return result;
}
