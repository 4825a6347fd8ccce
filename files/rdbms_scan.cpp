// Keyed scans of the relational driver: one select per scan ordered by the key's columns,
// rows fetched in arrays into the slot's row buffer, the condition widened one key part at a
// time when a scan runs out, reads by row id (with a lock), saved positions.
#include "files/desc.h"
#include "files/desc_base.h"
#include "files/io.h"
#include "files/ora_session.h"
#include "files/ora_types.h"
#include "files/rdbms_slot.h"
#include "foundation/iserrno.h"

#include <algorithm>
#include <cstring>

namespace {

// Answers reads by key, by movement and by row id from selects whose cursors are cached per slot.
// rdbms_start sets the key values, finds or builds the cursor for the key, scan flags and number
// of key parts, and runs it; read_rows then hands out rows, and fetch_failed restarts an exhausted
// scan with a wider condition. The slot carries the state between calls: RS_WAITING marks a row
// fetched but not yet answered, RS_CURRENT an answered one at cur_row, and pos_block takes its row
// id. A row fetched straight into the caller's record is missing from the row buffer until
// rdbms_complete_row puts it there, so code that needs the buffered row calls that first.
constexpr int ISE_INDEX_CHANGE = 10000, ISE_DIRECTION_CHANGE = 10001;
constexpr int SNAPSHOT_TOO_OLD = 1555;
constexpr int BACKWARD_MODES = IOF_PREV | IOF_LAST | IOF_BEFORE;

int fail(int code) {
    iserrno = code;
    return -1;
}


int key_values(rdbms_slot& s, const unsigned char* record, int source, int value_row, int mode);

// The scan's key-part entries for key_no, and their values unless widening.
int key_binds(rdbms_slot& s, int key_no, const unsigned char* desc, const unsigned char* record,
              int source, int value_row, int mode, bool values) {
    bool backward = s.flags & RS_BACKWARD;
    if (key_no != 0 && key_no == s.parts_key && backward == s.parts_backward) {
        // the same key as the last start: only the values change
        for (auto& e : s.parts) e.reversed = e.descending != backward;
        return values ? key_values(s, record, source, value_row, mode) : 0;
    }
    s.parts.clear();
    s.parts_total = 0;
    // The key stays -1 until the list is complete. A return halfway would otherwise leave a
    // partial list that the next start takes for a finished one.
    s.parts_key = -1;
    if (key_no == 0) return 0;
    uint32_t kd = rdbms_key_def(desc, key_no);
    if (!kd) return fail(ISE_BAD_ARG);
    if (rdbms_row_layout(s, desc) != 0) return -1;
    int off = 0;
    for (uint32_t kp = get_be24(table_at(kd) + KEY_PARTS); kp; kp = get_be24(table_at(kp) + KPART_NEXT)) {
        // The limit also ends a chain of parts that loops back on itself.
        if (s.parts.size() == MAX_KEY_PARTS) return fail(ISE_BAD_ARG);
        key_part_entry e;
        e.fld = get_be24(table_at(kp) + KPART_FIELD);
        e.descending = get_be16(table_at(kp) + KPART_FLAGS) & 1;
        // A descending part uses its own column from descs, which holds inverted values. Without
        // such a column it falls back to the plain one and counts as ascending from here on, so no
        // value is inverted for it.
        const rdbms_col* col = nullptr;
        if (e.descending)
            for (auto& c : s.descs)
                if (c.fld == e.fld) col = &c;
        if (!col) {
            e.descending = false;
            for (auto& c : s.cols)
                if (c.fld == e.fld && !col) col = &c;
        }
        if (!col) return fail(ISE_BAD_ARG);
        // A descending part is reversed in a forward scan and not in a backward one; for an
        // ascending part it is the other way round.
        e.reversed = e.descending != backward;
        e.rec_off = col->rec_off;
        e.row_off = col->row_off;
        e.size = col->size;
        e.type = col->type;
        ora_col_type(&e.bind, &off, e.size, e.type, e.descending);
        // ora_col_type gets the offset by address and may move it, so the part's place is taken
        // only after the call.
        e.kv_off = off;
        off += e.bind.size;
        s.parts.push_back(e);
    }
    const std::vector<sql_key_part>* names = nullptr;
    for (auto& k : s.keys)
        if (k.number == key_no) names = &k.parts;
    for (size_t i = 0; i < s.parts.size() && names && i < names->size(); ++i)
        s.parts[i].column = ((*names)[i].descending ? "desc$" : "") + (*names)[i].column;
    if (static_cast<int>(s.key_values.size()) < off) {
        s.key_values.resize(off);
        // the cached scans were bound to the old buffer: each binds again at its next start,
        // whether or not the start that needed the room succeeds
        s.last_scan = -1;
    }
    s.parts_total = static_cast<int>(s.parts.size());
    s.parts_key = key_no;
    s.parts_backward = backward;
    return values ? key_values(s, record, source, value_row, mode) : 0;
}

// The values of the key parts: from row value_row, the extremes of a first or last start, or
// the caller's record.
int key_values(rdbms_slot& s, const unsigned char* record, int source, int value_row, int mode) {
    bool backward = s.flags & RS_BACKWARD;
    for (auto& e : s.parts) {
        unsigned char* kv = s.key_values.data() + e.kv_off;
        ora_bind_desc b = e.bind;
        b.data = kv;
        if (source == 1) {
            // The buffered row already holds the value in its column's form, inverted where the
            // column is, so the bytes are copied without conversion.
            std::memcpy(kv, s.row(value_row) + e.row_off, e.bind.size);
        } else if (mode & (IOF_FIRST | IOF_LAST)) {
            // This branch does not read record, which is why the probe of rdbms_open can pass a
            // null one with IOF_FIRST.
            value_extreme(&b, e.size, backward ? 0 : 1, kv);
        } else {
            value_to_ora(&b, record + e.rec_off, e.size, e.type, 0);
            if (e.descending) value_invert(&b, e.size, 0);
        }
    }
    return 0;
}

// Covers only the parts_used leading parts, the ones the condition names. The binds refer to
// key_values and key_ind in the slot, so they must be made after key_binds, which may resize the
// buffer.
std::vector<ora_bind_desc> key_bind_descs(rdbms_slot& s) {
    std::vector<ora_bind_desc> in;
    for (int i = 0; i < s.parts_used; ++i) {
        ora_bind_desc b{};
        sql_key_bind(&b, 1, 0, s.parts[i].bind.type, s.parts[i].bind.size, s.key_values.data(),
                     s.parts[i].kv_off, &s.key_ind[i]);
        b.inverted = s.parts[i].bind.inverted;
        s.key_ind[i] = 0;
        in.push_back(b);
    }
    return in;
}

// Rows to ask for at the next fetch, growing the array when the demand has outgrown it.
int fetch_count(rdbms_slot& s, rdbms_cursor& c) {
    // Normally leaves the last row of the array free, because rdbms_set_position stores a row id
    // behind the fetched rows. With an array of 10, a demand of 0 gives 1 row, 4 gives 4, and 10
    // gives 9 without growing; a demand of 12 first grows the array if rdbms_array_max allows it.
    // An array of one row has no spare, and 1 is asked for.
    int n = c.demand;
    if (c.demand >= s.array_size) {
        if (s.array_size < c.demand && s.array_size < rdbms_array_max) rdbms_array_grow(s);
        n = s.array_size > 1 ? s.array_size - 1 : 1;
    }
    if (c.demand == 0) n = 1;
    return n;
}

int define_rows(rdbms_slot& s, rdbms_cursor& c) {
    auto out = s.binds(0);
    if (ora_bind(c.cursor, nullptr, 0, out.data(), static_cast<int>(out.size()), s.row_len) != 0)
        return -1;
    c.bits &= ~RC_REBIND;
    return 0;
}

// Ends the run but leaves the entry in the slot's list, so that a later start can use the cursor
// again. Null is accepted because a search may find no cursor.
void cancel(rdbms_cursor* c) {
    if (!c) return;
    ora_cursor_close(c->cursor, 0);
    c->bits &= ~RC_ACTIVE;
}

rdbms_cursor* scan_cursor(rdbms_slot& s) {
    return rdbms_cursor_find(s, s.cur_key, static_cast<int>(s.flags), s.parts_used);
}

// Bits 24 to 27 of the mode give the number of leading key parts that must stay fixed; 0xF000000
// elsewhere passes the same bits on. With 2 there, the floor is 2 for an exact scan and 3 for any
// other, so a scan on 3 parts that is not exact may not drop to 2.
int widen_floor(rdbms_slot& s, int mode) {
    int k = (mode >> 24) & 15;
    if (!(s.flags & RS_EXACT) && k > 0) ++k;
    return k;
}

// Compares all parts of the key, even when the scan's condition has been widened to fewer. A
// result of 0 from ora_value_equal means equal.
bool key_matches(rdbms_slot& s) {
    for (auto& e : s.parts)
        if (ora_value_equal(s.key_values.data() + e.kv_off, s.row(s.cur_row) + e.row_off,
                            e.bind.size, e.bind.type) != 0)
            return false;
    return true;
}

// Reads the row at cur_row again by its row id, into the same place of the buffer. On success the
// row is waiting, and with lock the slot holds RS_ROW_LOCK until rdbms_release, the next read by
// row id or the close.
int read_rowid(int h, bool lock) {
    rdbms_slot& s = rdbms_slots[h];
    if (s.flags & RS_NO_ROWID) return fail(ISE_NO_CURRENT);
    int keep = iserrno;
    // The old cursor is looked up by the flags as they still stand, so this must come before they
    // are cleared below.
    if (s.flags & RS_ROWID_ACTIVE)
        cancel(rdbms_cursor_find(s, RDBMS_KIND_ROWID, static_cast<int>(s.flags), 0));
    rdbms_cursor* c = rdbms_cursor_find(s, RDBMS_KIND_ROWID, lock ? static_cast<int>(RS_ROWID_LOCKED) : 0, 0);
    iserrno = keep;
    bool fresh = false;
    s.flags &= ~(RS_ROWID_ACTIVE | RS_ROWID_LOCKED | RS_ROW_LOCK);
    bool began = lock && rdbms_trans_state == 0;
    if (began && rdbms_implicit_txn() != 0) return -1;
    // a locked read that fails ends the transaction it began: it holds nothing
    auto failed = [&]() {
        if (began && rdbms_trans_state == -1) {
            int keep = iserrno;
            ora_rollback();
            rdbms_trans_state = rdbms_trans_writes = 0;
            iserrno = keep;
        }
        return -1;
    };
    if (!c) {
        c = rdbms_cursor_new(s, RDBMS_KIND_ROWID, lock ? static_cast<int>(RS_ROWID_LOCKED) : 0, 0);
        if (!c) return failed();
        if (sql_select_rowid(s.table, lock) != 0 || ora_parse(c->cursor, sql_text()) != 0) {
            if (!iserrno) iserrno = ENOMEM;
            rdbms_cursor_free(s, c);
            return failed();
        }
        fresh = true;
    }
    // The binds refer to one row of the buffer. While cur_row stays the same, a new row id written
    // there is seen without binding again; another row, or RC_REBIND, needs new binds.
    if (fresh || c->bound_row != s.cur_row || (c->bits & RC_REBIND)) {
        ora_bind_desc in{ORA_TEXT, PB_SIZE, s.rowid(s.cur_row), nullptr};
        auto out = s.binds(s.cur_row, false);
        if (ora_bind(c->cursor, &in, 1, out.data(), static_cast<int>(out.size()), s.row_len) != 0) {
            rdbms_cursor_free(s, c);
            return failed();
        }
        c->bound_row = s.cur_row;
    }
    int got = 0;
    if (ora_exec_fetch(c->cursor, nullptr, 0, nullptr, 0, &got, 1) != 0) {
        cancel(c);
        return failed();
    }
    c->bits |= RC_ACTIVE;
    c->bits &= ~RC_REBIND;
    // The statement ran but no row has this row id any more.
    if (got == 0) {
        cancel(c);
        iserrno = ISE_NO_RECORD;
        return failed();
    }
    s.flags |= RS_WAITING | RS_ROWID_ACTIVE;
    if (lock) s.flags |= RS_ROWID_LOCKED | RS_ROW_LOCK;
    return 0;
}

// Starts afresh after a snapshot too old and reads on.
int resume(int h, int mode, unsigned char* record, int key_no, unsigned char* desc, int copy) {
    rdbms_slot& s = rdbms_slots[h];
    // Only a movement read has a place to go on from; any other read reports the error to its
    // caller.
    if (!(mode & (IOF_NEXT | IOF_PREV))) return fail(SNAPSHOT_TOO_OLD);
    uint32_t kd = rdbms_key_def(desc, s.cur_key);
    if (!kd) return fail(SNAPSHOT_TOO_OLD);
    bool back = mode & IOF_PREV;
    // With a unique key no second row shares the values, so a strict start past them skips
    // nothing. Rows with equal keys can only be told apart by row id, hence the refind.
    if (get_be16(table_at(kd) + KEY_FLAGS) & KEYF_UNIQUE) {
        if (rdbms_start(h, (back ? IOF_BEFORE : IOF_AFTER) | (mode & 0xF000000), record,
                        s.cur_key, desc, 1, 0) != 0)
            return -1;
    } else {
        std::memcpy(pos_block, s.rowid(s.cur_row), PB_SIZE);
        if (rdbms_refind(h, record, s.cur_key, desc, 1, back) != 0) return fail(SNAPSHOT_TOO_OLD);
    }
    return rdbms_read(h, mode, record, key_no, desc, copy);
}

}  // namespace

// Returns the key number itself, so rdbms_start refuses a backward start only for key 0, which has
// no order to reverse.
int key_check_passthru(const unsigned char*, int key_no) { return key_no; }

// With source 1 the key values come from the buffer's current row, otherwise from record or, for a
// first or last start, from the extremes. A step of 1 widens the running scan and keeps its
// values, -1 comes from a read by key and allows an exact scan, and 0 is a plain start. On success
// the cursor is active, and a fetched row is left waiting for read_rows.
int rdbms_start(int h, int mode, const unsigned char* record, int key_no, unsigned char* desc,
                int source, int step) {
    rdbms_slot& s = rdbms_slots[h];
    // A row that went straight to the caller is written to the buffer first, since its values may
    // start the new scan. Its index is saved because cur_row is set to 0 below.
    rdbms_complete_row(s);
    int value_row = s.cur_row;
    s.flags &= ~(RS_WAITING | RS_BACKWARD);
    s.rows_in_buf = 0;
    s.cur_row = 0;
    if (mode & BACKWARD_MODES) {
        if (!key_check_passthru(desc, key_no)) return fail(ISE_DIRECTION_CHANGE);
        s.flags |= RS_BACKWARD;
    }
    bool backward = s.flags & RS_BACKWARD;
    int prev_key = s.cur_key, prev_parts = s.parts_used;
    uint32_t prev_bits = s.flags;
    if (key_binds(s, key_no, desc, record, source, value_row, mode, step != 1) != 0) {
        s.cur_key = 0;
        return -1;
    }
    int keep = iserrno;
    if (s.flags & RS_ROWID_ACTIVE) {
        cancel(rdbms_cursor_find(s, RDBMS_KIND_ROWID, static_cast<int>(s.flags), 0));
        s.flags &= ~RS_ROWID_ACTIVE;
    }
    cancel(rdbms_cursor_find(s, prev_key, static_cast<int>(prev_bits), prev_parts));
    iserrno = keep;
    s.cur_key = key_no;
    bool exact = s.flags & RS_EXACT;
    if (step != 1) {
        s.parts_used = s.parts_total;
    } else {
        // A full read of a three-part key widens in steps: exact on 3 parts, strict on 3, then 2,
        // then 1, and then ISE_END. An exact scan keeps its part count and only turns strict; each
        // later step drops one part. The floor from the mode can end this earlier.
        int k = widen_floor(s, mode);
        if ((s.flags & RS_NO_KEY) || k >= s.parts_used || (s.parts_used == 1 && !exact) ||
            s.parts_used == 0)
            return fail(ISE_END);
        if (!exact) --s.parts_used;
        else mode |= backward ? IOF_BEFORE : IOF_AFTER;
    }
    s.flags &= ~(RS_NO_KEY | RS_STRICT | RS_EXACT);
    if (key_no == 0) s.flags |= RS_NO_KEY;
    else if (mode & (IOF_BEFORE | IOF_AFTER)) s.flags |= RS_STRICT;
    else if (step == -1 && !(mode & (IOF_NEXT | IOF_PREV | IOF_FIRST | IOF_LAST | IOF_BEFORE)) &&
             s.parts_used == s.parts_total)
        s.flags |= RS_EXACT;

    rdbms_cursor* c = rdbms_cursor_find(s, key_no, static_cast<int>(s.flags), s.parts_used);
    iserrno = keep;
    bool fresh = false;
    if (!c) {
        c = rdbms_cursor_new(s, key_no, static_cast<int>(s.flags), s.parts_used);
        if (!c) return -1;
        fresh = true;
    }
    int n = 0;
    if (!(s.flags & RS_OPENING)) {
        // The next run starts from the number of fetches of the last one, not from its rows: after
        // 3 fetches that brought 12 rows, the demand falls back to 3. During an opening n stays 0.
        if (c->batches < c->fetched || c->demand < c->batches) c->demand = c->batches;
        n = fetch_count(s, *c);
    }
    if (fresh) {
        const sql_key* key = nullptr;
        for (auto& k : s.keys)
            if (k.number == key_no) key = &k;
        sql_scan scan{s.parts_used, (s.flags & RS_EXACT) != 0, backward,
                      (s.flags & RS_STRICT) != 0};
        auto in = key_bind_descs(s);
        auto out = s.binds(0);
        // The calls run from left to right and each relies on the ones before, as together they
        // make up the text that sql_text returns. Without a key there is no condition.
        if (rdbms_row_layout(s, desc) != 0 || sql_select_hints(s.table, key, backward) != 0 ||
            (key && sql_where(*key, scan) != 0)) {
            if (!iserrno) iserrno = ENOMEM;
            rdbms_cursor_free(s, c);
            return -1;
        }
        if (ora_parse(c->cursor, sql_text()) != 0 ||
            ora_bind(c->cursor, in.data(), static_cast<int>(in.size()), out.data(),
                     static_cast<int>(out.size()), s.row_len) != 0) {
            rdbms_cursor_free(s, c);
            return -1;
        }
    } else {
        // The cursor that ran last is still bound to the slot's key buffer, where the new values
        // already stand. Any other cursor is bound again, for its key values only; the row columns
        // are renewed just when RC_REBIND asks for it.
        if (s.last_scan != c->cursor) {
            auto in = key_bind_descs(s);
            if (ora_bind(c->cursor, in.data(), static_cast<int>(in.size()), nullptr, 0, 0) != 0) {
                rdbms_cursor_free(s, c);
                return -1;
            }
        }
        if ((c->bits & RC_REBIND) && define_rows(s, *c) != 0) {
            rdbms_cursor_free(s, c);
            return -1;
        }
    }
    c->bits &= ~RC_REBIND;
    s.last_scan = c->cursor;
    int got = 0;
    if (ora_exec_fetch(c->cursor, nullptr, 0, nullptr, 0, &got, n) != 0) {
        // On a table opened without a probe this is the first statement to touch it, so these
        // codes mark it missing, and rdbms_table_of then gives no name.
        if ((s.flags & RS_NO_PROBE) && (iserrno == 2 || iserrno == 13)) s.flags |= RS_MISSING;
        // Forgotten before the cursor goes, so that a later cursor with the same number is not
        // taken for one already bound.
        s.last_scan = -1;
        rdbms_cursor_free(s, c);
        return -1;
    }
    s.rows_in_buf = got;
    // A successful run confirms the table, so movement reads no longer begin with a start of their
    // own.
    s.flags &= ~(RS_NO_PROBE | RS_MISSING);
    c->fetched = got;
    if (got > 0) {
        s.flags |= RS_WAITING;
        c->batches = 1;
    } else {
        c->batches = 0;
    }
    c->bits |= RC_ACTIVE;
    return 0;
}

namespace {

// A failed fetch of a read with err: the answer, or READ_AGAIN when the scan was widened and
// the read goes on with the widened scan's rows.
constexpr int READ_AGAIN = 1;
int fetch_failed(int h, int mode, unsigned char* record, int key_no, unsigned char* desc, int copy,
                 int err) {
    rdbms_slot& s = rdbms_slots[h];
    if (err == SNAPSHOT_TOO_OLD) return resume(h, mode, record, key_no, desc, copy);
    // a first or last read widens like a movement read, so that it reaches the key's
    // first or last row whatever its leading parts hold
    bool widens = mode & (IOF_NEXT | IOF_PREV | IOF_FIRST | IOF_LAST);
    int k = widen_floor(s, mode);
    if (widens && k < s.parts_used &&
        (s.parts_used > 1 || (s.parts_used == 1 && (s.flags & RS_EXACT)))) {
        // The mode goes along because rdbms_start works out the direction from it afresh. With
        // step 1 the record is not read: the bound values stay as they are.
        if (rdbms_start(h, mode, record, s.cur_key, desc, 0, 1) != 0) return -1;
        return READ_AGAIN;
    }
    return fail(err);
}

// The answer of a read: a waiting row, or the next row of the buffer, fetching and widening as
// needed (direct: the next row may come straight into the record).
int read_rows(int h, int mode, unsigned char* record, int key_no, unsigned char* desc, int copy,
              bool direct) {
    rdbms_slot& s = rdbms_slots[h];
    bool in_record = false;
    // The loop ends at a waiting row, a current-row read, the next buffered row or a successful
    // fetch. After a widening it goes round again: the restart has left a row waiting, or the
    // widened scan is fetched and may widen once more.
    while (!(s.flags & RS_WAITING)) {
        if (mode & IOF_CURRENT) break;
        s.cur_row += 1;
        if (s.cur_row < s.rows_in_buf) break;
        rdbms_cursor* c = scan_cursor(s);
        if (!c) return fail(ISE_NO_CURRENT);
        s.rows_in_buf = s.cur_row = 0;
        // Each further fetch asks for as many rows as the scan has brought so far. From a first
        // row the fetches run 1, 1, 2, 4, 8, until fetch_count caps them by the array size.
        c->demand = std::max(c->demand, c->fetched);
        // (a read straight into the record fetches one row: the array need not grow for it)
        int n = direct && c->direct == 1 ? 1 : fetch_count(s, *c);
        int err = 0, got = 0;
        if ((c->bits & RC_REBIND) && define_rows(s, *c) != 0) err = iserrno;
        else if (!(c->bits & RC_ACTIVE)) err = ISE_END;
        else if (direct && c->direct == 0)
        {
            // The choice is made once per cursor: 0 means not yet tried, 1 that rows can go
            // straight into the record, and -1 that they cannot.
            c->direct = ora_direct_capable(c->cursor) && ora_plan_direct(c->cursor, s.direct) == 0
                            ? 1
                            : -1;
            c->engine = c->direct == 1 ? ora_engine_cursor(c->cursor) : nullptr;
        }
        if (err) {
        } else if (direct && c->direct == 1) {
            s.lazy_cursor = -1;  // row 0 is the fetched row from here
            if (ora_fetch_direct(c->cursor, record, &in_record) != 0) {
                err = iserrno;
                in_record = false;
                cancel(c);
            } else {
                got = 1;
                // The row may still land in the buffer instead. Then in_record is false and the
                // conversion at the end of this function fills the record.
                if (in_record) {
                    s.lazy_cursor = c->cursor;
                    rdbms_lazy_rows = true;
                }
            }
        } else if (ora_fetch(c->cursor, nullptr, &got, n) != 0) {
            err = iserrno;
            cancel(c);
        }
        if (!err) {
            s.rows_in_buf = got;
            c->fetched += got;
            c->batches += 1;
            break;
        }
        int r = fetch_failed(h, mode, record, key_no, desc, copy, err);
        if (r != READ_AGAIN) return r;
    }
    s.flags &= ~RS_WAITING;
    // A read by key that meets a row with another key fails, but leaves that row waiting, so a
    // following read in the scan's direction answers it rather than skipping it.
    if (!(mode & (IOF_NEXT | IOF_PREV | IOF_CURRENT | IOF_FIRST | IOF_LAST)) && !key_matches(s)) {
        s.flags |= RS_WAITING;
        return fail(ISE_NO_RECORD);
    }
    s.flags |= RS_CURRENT;
    if (!(s.flags & RS_NO_ROWID)) std::memcpy(pos_block, s.rowid(s.cur_row), PB_SIZE);
    // The row is read a second time by its row id, now under lock. RS_CURRENT must be set before
    // this, as rdbms_read insists on it, and IOF_CURRENT in the new mode keeps the call from
    // coming back here.
    if ((mode & IOF_LOCK) && !(mode & IOF_CURRENT) && !(s.flags & RS_TABLE_LOCK))
        return rdbms_read(h, IOF_CURRENT | IOF_LOCK, record, key_no, desc, 1);
    s.flags &= ~RS_UNTOUCHED;
    if (copy && record && !in_record) rdbms_row_to_record(s, record, s.cur_row);
    return 0;
}

// The position block cleared by plain stores (a string instruction costs more for so few bytes).
inline void clear_pos_block() {
    // Ties the three stores to the block's size, 18 bytes; another size stops the build instead of
    // leaving bytes uncleared.
    static_assert(sizeof pos_block == PB_SIZE && PB_SIZE == 8 + 8 + 2);
    uint64_t zero = 0;
    std::memcpy(pos_block, &zero, 8);
    std::memcpy(pos_block + 8, &zero, 8);
    std::memcpy(pos_block + 16, &zero, 2);
}

}  // namespace

int rdbms_read_on(int h, int mode, unsigned char* record, int key_no, unsigned char* desc) {
    rdbms_slot& s = rdbms_slots[h];
    // The row before came straight into the record and nothing of this table has happened
    // since (anything else completes the row: lazy_cursor is then -1), so the scan's cursor is
    // still the first of the slot's list, as the cursor search finds it: what follows is what
    // rdbms_read does for such a read, without its general tests. Anything else reads the
    // general way.
    uint32_t dir = (mode & IOF_PREV) ? uint32_t{RS_BACKWARD} : 0u;
    constexpr uint32_t plain = RS_IN_USE | RS_ROW_LOCK | RS_WAITING | RS_NO_PROBE | RS_BACKWARD;
    // One comparison tests the direction and that no row lock needs releasing, no row is waiting
    // and the table is confirmed. For a next read dir is 0, so a backward scan fails it. A further
    // row in the buffer must also be answered before any fetch.
    if (s.lazy_cursor < 0 || (s.flags & plain) != (RS_IN_USE | dir) || key_no != s.cur_key ||
        (mode & (IOF_LOCK | IOF_CURRENT)) || !(mode & (IOF_NEXT | IOF_PREV)) || !record ||
        s.direct.empty() || s.cur_row + 1 < s.rows_in_buf || s.cursors.empty())
        return rdbms_read(h, mode, record, key_no, desc, 1);
    rdbms_cursor& c = s.cursors.front();
    if (c.cursor != s.lazy_cursor || c.direct != 1 || !c.engine ||
        (c.bits & (RC_ACTIVE | RC_REBIND)) != RC_ACTIVE ||
        c.kind != s.cur_key || (c.bits & RS_SCAN_BITS) != (static_cast<int>(s.flags) & RS_SCAN_BITS) ||
        c.parts != s.parts_used)
        return rdbms_read(h, mode, record, key_no, desc, 1);
    // (the position, the current row's bit, the buffer's rows and the row left unwritten are
    // set once, as the general read leaves them: nothing reads them during the fetch)
    rdbms_cursor_touch(c);
    s.cur_row = 0;
    c.demand = std::max(c.demand, c.fetched);
    bool in_record = false;
    // (the fetch as ora_fetch_direct makes it: the session cursor is open while the slot's
    // cursor has it)
    if (int e = c.engine->fetch_direct(record, in_record)) {
        // The code is kept because cancel may change iserrno. After that call c is left alone:
        // fetch_failed may restart the scan and so add or free cursors in the list.
        int err = iserrno = ora_error_map(e);
        clear_pos_block();
        s.flags &= ~RS_CURRENT;
        s.rows_in_buf = 0;
        s.lazy_cursor = -1;
        cancel(&c);
        int r = fetch_failed(h, mode, record, key_no, desc, 1, err);
        return r == READ_AGAIN ? read_rows(h, mode, record, key_no, desc, 1, true) : r;
    }
    if (in_record) {
        rdbms_lazy_rows = true;
    } else {
        // The row went into the buffer after all, so nothing is left to complete, and the record
        // is filled from row 0 below.
        s.lazy_cursor = -1;
    }
    s.rows_in_buf = 1;
    c.fetched += 1;
    c.batches += 1;
    s.flags = (s.flags & ~(RS_WAITING | RS_UNTOUCHED)) | RS_CURRENT;
    if (!(s.flags & RS_NO_ROWID)) std::memcpy(pos_block, s.rowid(0), PB_SIZE);
    else clear_pos_block();
    if (!in_record) rdbms_row_to_record(s, record, 0);
    return 0;
}

// A movement read goes on with the running scan and restarts it only to turn round or to confirm
// the table. IOF_CURRENT reads the present row again by row id, and any other mode starts a new
// scan. All of them end in read_rows.
int rdbms_read(int h, int mode, unsigned char* record, int key_no, unsigned char* desc, int copy) {
    rdbms_slot& s = rdbms_slots[h];
    bool moving = mode & (IOF_NEXT | IOF_PREV);
    // a read on in the scan's direction reads the next row straight into the record where it
    // can; any other read may use the row buffer's current row
    bool direct = moving && copy && record && !(mode & (IOF_LOCK | IOF_CURRENT)) &&
                  !s.direct.empty() && ((mode & IOF_PREV) != 0) == ((s.flags & RS_BACKWARD) != 0) &&
                  !(s.flags & RS_NO_PROBE);
    if (direct && s.lazy_cursor >= 0 && !(s.flags & (RS_ROW_LOCK | RS_WAITING)) &&
        key_no == s.cur_key) {
        // the row before came straight into the record: what follows reads the next
        clear_pos_block();
        s.flags &= ~RS_CURRENT;
        return read_rows(h, mode, record, key_no, desc, copy, direct);
    }
    if (!direct) rdbms_complete_row(s);
    // A slot keeps at most one locked row: the lock goes before the read moves on, while a
    // current-row read keeps it.
    if (!(mode & IOF_CURRENT) && (s.flags & RS_ROW_LOCK)) rdbms_release(h);
    std::memset(pos_block, 0, sizeof pos_block);
    if (moving) {
        bool back = mode & IOF_PREV;
        bool unconfirmed = s.flags & RS_NO_PROBE;
        if (back != ((s.flags & RS_BACKWARD) != 0) || unconfirmed) {
            // Without a key there is no order to turn round. The current row is set waiting, so a
            // later read in the old direction answers it.
            if (!unconfirmed && (s.cur_key == 0 || (s.flags & RS_NO_KEY))) {
                if (s.flags & RS_CURRENT) s.flags |= RS_WAITING;
                return fail(ISE_DIRECTION_CHANGE);
            }
            int r = -1;
            if (!unconfirmed && (s.flags & RS_CURRENT) && !(s.flags & RS_NO_ROWID)) {
                std::memcpy(pos_block, s.rowid(s.cur_row), PB_SIZE);
                std::vector<unsigned char> scratch(get_be16(desc + OBJ_RECLEN) + 1);
                // The refind turns the scan on the very row, keeping its place among equal keys.
                // If it fails, or there is no row id, the strict start below passes over all rows
                // with the same key values.
                r = rdbms_refind(h, scratch.data(), s.cur_key, desc, 0, back);
            }
            if (r != 0) {
                int start_mode = back ? IOF_BEFORE : unconfirmed ? IOF_FIRST : IOF_AFTER;
                int source = (!unconfirmed && (s.flags & RS_CURRENT)) ? 1 : 0;
                int key = unconfirmed ? key_no : s.cur_key;
                if (rdbms_start(h, start_mode | (mode & 0xF000000), record, key, desc, source, 0) !=
                    0)
                    return -1;
            }
        }
        s.flags &= ~RS_CURRENT;
        // Another key would need a start of its own; a movement read cannot change to it.
        if (key_no != s.cur_key) return fail(ISE_INDEX_CHANGE);
    } else if (!(mode & IOF_CURRENT)) {
        s.flags &= ~RS_CURRENT;
        if (rdbms_start(h, mode, record, key_no, desc, 0, -1) != 0) return -1;
    }
    if (mode & IOF_CURRENT) {
        if (!(s.flags & RS_CURRENT)) return fail(ISE_NO_CURRENT);
        if (read_rowid(h, (mode & IOF_LOCK) != 0) != 0) return -1;
    }
    return read_rows(h, mode, record, key_no, desc, copy, direct);
}

int rdbms_release(int h) {
    rdbms_slot* sp = rdbms_slot_of(h);
    if (!sp || !(sp->flags & RS_ROW_LOCK)) return -1;
    rdbms_slot& s = *sp;
    int keep = iserrno;
    rdbms_cursor* c = rdbms_cursor_find(s, RDBMS_KIND_ROWID, RS_ROWID_LOCKED, 0);
    iserrno = keep;
    int r = c ? ora_cursor_close(c->cursor, 0) : 0;
    if (c) c->bits &= ~RC_ACTIVE;
    // The bit goes before the loop, or this slot would count as a holder and the commit would
    // never come.
    s.flags &= ~(RS_ROWID_ACTIVE | RS_ROW_LOCK);
    if (rdbms_trans_state == -1) {
        bool held = false;
        for (auto& o : rdbms_slots)
            if ((o.flags & RS_IN_USE) && (o.flags & (RS_TABLE_LOCK | RS_ROW_LOCK))) held = true;
        if (!held) {
            ora_commit();
            rdbms_trans_state = rdbms_trans_writes = 0;
        }
    }
    return r;
}

// Looks for the row id in pos_block among the buffered rows. If it is not there, the id is stored
// in the spare row behind them, at index 9 after 9 rows in an array of 10, or in row 0 of a
// one-row array. That row then has only its id; a read with IOF_CURRENT brings its columns.
void rdbms_set_position(int h, unsigned char* desc) {
    rdbms_slot& s = rdbms_slots[h];
    if (rdbms_row_layout(s, desc) != 0) return;
    s.flags |= RS_CURRENT;
    for (int r = s.rows_in_buf - 1; r >= 0; --r)
        if (std::memcmp(s.rowid(r), pos_block, PB_SIZE) == 0) {
            s.cur_row = r;
            return;
        }
    s.cur_row = s.array_size > 1 ? s.rows_in_buf : 0;
    std::memcpy(s.rowid(s.cur_row), pos_block, PB_SIZE);
}

int rdbms_refind(int h, unsigned char* record, int key_no, unsigned char* desc, int skip_reread,
                 int backwards) {
    rdbms_slot& s = rdbms_slots[h];
    if (s.flags & RS_NO_ROWID) return fail(ISE_NO_RECORD);
    rdbms_set_position(h, desc);
    char wanted[PB_SIZE];
    // A copy is needed because each rdbms_read below clears pos_block and fills it with the row it
    // answers.
    std::memcpy(wanted, pos_block, PB_SIZE);
    // The start below takes its key values from the buffer, so the row must be there in full;
    // skip_reread is for callers whose buffer already has it.
    if (!skip_reread && rdbms_read(h, IOF_CURRENT, record, key_no, desc, 0) != 0) return -1;
    if (rdbms_start(h, backwards ? IOF_PREV : 0, record, key_no, desc, 1, 0) != 0) return -1;
    // The start includes rows equal to the key, so the loop passes through them until the row id
    // fits. A row with another key, or any failed read, means the row is gone. Copy is 0, which
    // keeps the rows in the buffer for key_matches.
    for (;;) {
        if (rdbms_read(h, backwards ? IOF_PREV : IOF_NEXT, record, key_no, desc, 0) != 0 ||
            !key_matches(s)) {
            s.flags &= ~RS_CURRENT;
            return fail(ISE_NO_RECORD);
        }
        if (std::memcmp(s.rowid(s.cur_row), wanted, PB_SIZE) == 0) return 0;
    }
}

void rdbms_restart(int h, unsigned char* desc) {
    rdbms_slot& s = rdbms_slots[h];
    // The release looks up the row id cursor, so it must come before all cursors are freed.
    if (s.flags & RS_ROW_LOCK) rdbms_release(h);
    rdbms_cursor_free_all(s);
    s.last_scan = -1;
    if (s.cur_key == 0) return;
    std::vector<unsigned char> scratch(get_be16(desc + OBJ_RECLEN) + 1);
    // With a current row and its id the scan is placed on that row again; otherwise it starts at
    // the first row of the key.
    if ((s.flags & RS_CURRENT) && !(s.flags & RS_NO_ROWID)) {
        std::memcpy(pos_block, s.rowid(s.cur_row), PB_SIZE);
        rdbms_refind(h, scratch.data(), s.cur_key, desc, 0, (s.flags & RS_BACKWARD) != 0);
    } else {
        rdbms_start(h, IOF_FIRST, scratch.data(), s.cur_key, desc, 0, 0);
    }
}
