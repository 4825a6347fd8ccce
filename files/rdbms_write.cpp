// Inserts (one row, or buffered rows sent as one array), updates and deletes by row id, and
// the before image of the current row.
#include "files/desc.h"
#include "files/desc_base.h"
#include "files/io.h"
#include "files/ora_session.h"
#include "files/ora_types.h"
#include "files/rdbms_slot.h"
#include "foundation/iserrno.h"

#include <cstring>

namespace {

constexpr int ISE_FIELD_NOT_SELECTED = 10007;

int fail(int code) {
    iserrno = code;
    return -1;
}

// The slot's cursor of a write kind, parsed and bound to row 0; null on failure.
rdbms_cursor* write_cursor(rdbms_slot& s, int kind) {
    rdbms_cursor* c = rdbms_cursor_find(s, kind, 0, 0);
    bool fresh = false;
    if (!c) {
        iserrno = 0;
        c = rdbms_cursor_new(s, kind, 0, 0);
        if (!c) return nullptr;
        int built = kind == RDBMS_KIND_INSERT   ? sql_insert(s.table)
                    : kind == RDBMS_KIND_UPDATE ? sql_update(s.table)
                                                : sql_delete_row(s.table);
        if (built != 0 || ora_parse(c->cursor, sql_text()) != 0) {
            // Only a statement that could not be built sets ENOMEM here; a failed parse keeps the
            // code it left in iserrno.
            if (built != 0) iserrno = ENOMEM;
            // Freed so that the next call cannot find a cached cursor that has no parsed
            // statement.
            rdbms_cursor_free(s, c);
            return nullptr;
        }
        fresh = true;
    }
    // A cached cursor keeps its binds from call to call, so binding is repeated only when
    // RC_REBIND marks them as out of date.
    if (fresh || (c->bits & RC_REBIND)) {
        std::vector<ora_bind_desc> in;
        // The delete needs just the row id, which binds() puts last. The update binds every column
        // and the row id, while the insert leaves the row id out.
        if (kind == RDBMS_KIND_DELETE) in.push_back(s.binds(0).back());
        else in = s.binds(0, kind == RDBMS_KIND_UPDATE);
        // Binding row 0 with row_len as the distance between rows lets one bind serve the whole
        // array: an execute starting at row r takes its values from r * row_len bytes further on.
        if (ora_bind(c->cursor, in.data(), static_cast<int>(in.size()), nullptr, 0, s.row_len) != 0) {
            rdbms_cursor_free(s, c);
            return nullptr;
        }
        c->bits &= ~RC_REBIND;
    }
    return c;
}

// Sends rows 0 .. n-1. A failing row does not stop the rows after it: they are sent in turn,
// and the first failure is the result.
int send_rows(rdbms_slot& s, rdbms_cursor* c, int n) {
    int first_error = 0;
    for (int from = 0; from < n;) {
        if (ora_execute(c->cursor, nullptr, n - from, from) == 0) break;
        if (!first_error) first_error = iserrno;
        // The rows processed are the ones before the failing row, and the 1 skips that row. With n
        // = 10 and row 3 failing, three rows went in, so from becomes 4 and the next execute sends
        // 6 rows.
        from += static_cast<int>(ora_rows_processed(c->cursor)) + 1;
    }
    // The buffer counts as empty even after a failure, so no row is sent twice.
    s.rows_in_buf = 0;
    // Later executes may have changed iserrno, so the first code is put back.
    return first_error ? fail(first_error) : 0;
}

}  // namespace

// For a buffered slot, 0 may mean only that the row was stored. A database error then appears at
// the call that fills the array or at the flush, and may belong to an earlier row.
int rdbms_insert(int handle, const unsigned char* record, unsigned char* desc, bool flush) {
    rdbms_slot* sp = rdbms_slot_of(handle);
    if (!sp) return fail(ISE_NOT_OPEN);
    rdbms_slot& s = *sp;
    std::memset(pos_block, 0, sizeof pos_block);
    if (rdbms_row_layout(s, desc) != 0) return -1;
    rdbms_cursor* c = write_cursor(s, RDBMS_KIND_INSERT);
    if (!c) return -1;
    if (flush) return s.rows_in_buf > 0 ? send_rows(s, c, s.rows_in_buf) : 0;
    // An unbuffered slot puts each record in row 0 and sends it at once.
    if (!(s.flags & RS_BUFFERED)) s.rows_in_buf = 0;
    if (s.rows_in_buf >= s.array_size) s.rows_in_buf = 0;
    s.cur_row = s.rows_in_buf;
    rdbms_record_to_row(s, record, s.cur_row);
    s.rows_in_buf += 1;
    s.flags &= ~RS_UNTOUCHED;
    // With an array_size of 50, calls 1 to 49 return here and call 50 sends all 50 rows, which
    // then count as one write.
    if ((s.flags & RS_BUFFERED) && s.rows_in_buf < s.array_size) return 0;
    if (send_rows(s, c, s.rows_in_buf) != 0) return -1;
    rdbms_count_write(false);
    return 0;
}

int rdbms_update(int handle, int flags, const unsigned char* record, unsigned char* desc,
                 int field_list) {
    rdbms_slot* sp = rdbms_slot_of(handle);
    if (!sp) return fail(ISE_NOT_OPEN);
    rdbms_slot& s = *sp;
    std::memset(pos_block, 0, sizeof pos_block);
    // The statement finds its row by the row id held in row cur_row of the buffer, so without a
    // current row there is nothing to address.
    if (!(s.flags & RS_CURRENT)) return fail(ISE_NO_CURRENT);
    if (rdbms_row_layout(s, desc) != 0) return -1;
    rdbms_cursor* c = write_cursor(s, RDBMS_KIND_UPDATE);
    if (!c) return -1;
    unsigned char* row = s.row(s.cur_row);
    // The statement sets all columns either way. With a field list only the listed ones are
    // converted from the record, and the others are written back with the values the row buffer
    // holds.
    if (!field_list) {
        rdbms_record_to_row(s, record, s.cur_row);
    } else {
        // field_list is the offset of the first node from op_table_base, and an offset of 0 ends
        // the chain.
        for (uint32_t node = static_cast<uint32_t>(field_list); node;
             node = get_be24(op_table_base + node + FLN_NEXT)) {
            uint32_t fld = get_be24(op_table_base + node + FLN_FIELD);
            bool found = false;
            for (auto* list : {&s.cols, &s.descs})
                for (auto& col : *list) {
                    // The search goes on after a match, because one field can have several
                    // occurrences and a desc$ column as well, and all of them must change
                    // together.
                    if (col.fld != fld) continue;
                    found = true;
                    ora_bind_desc b = col.bind;
                    b.data = row + col.row_off;
                    value_to_ora(&b, record + col.rec_off, col.size, col.type, 0);
                    // A desc$ column holds the inverted value; without this step a descending key
                    // would be ordered by bytes in the wrong form.
                    if (list == &s.descs) value_invert(&b, col.size, 0);
                }
            if (!found) return fail(ISE_FIELD_NOT_SELECTED);
        }
    }
    if (ora_execute(c->cursor, nullptr, 1, s.cur_row) != 0) return -1;
    s.flags &= ~RS_UNTOUCHED;
    // Filled only after success; on the failing paths above, the row id is not copied.
    std::memcpy(pos_block, s.rowid(s.cur_row), PB_SIZE);
    rdbms_count_write((flags & 0x200) != 0);
    return 0;
}

int rdbms_delete(int handle, unsigned char* desc) {
    rdbms_slot* sp = rdbms_slot_of(handle);
    if (!sp) return fail(ISE_NOT_OPEN);
    rdbms_slot& s = *sp;
    std::memset(pos_block, 0, sizeof pos_block);
    if (!(s.flags & RS_CURRENT)) return fail(ISE_NO_CURRENT);
    // Cleared before the delete is tried, so even after a failure an update or delete is refused
    // until a row is made current again.
    s.flags &= ~RS_CURRENT;
    if (rdbms_row_layout(s, desc) != 0) return -1;
    rdbms_cursor* c = write_cursor(s, RDBMS_KIND_DELETE);
    if (!c) return -1;
    if (ora_execute(c->cursor, nullptr, 1, s.cur_row) != 0) return -1;
    s.flags &= ~RS_UNTOUCHED;
    if (s.flags & RS_ROW_LOCK) rdbms_release(handle);
    std::memcpy(pos_block, s.rowid(s.cur_row), PB_SIZE);
    rdbms_count_write(false);
    return 0;
}

int rdbms_before_image(int handle, unsigned char* record) {
    rdbms_slot* s = rdbms_slot_of(handle);
    if (!s) return fail(ISE_NOT_OPEN);
    // Gives -1 with iserrno 0: there is no image yet, which callers can tell from a real error.
    if ((s->flags & RS_UNTOUCHED) || !s->laid_out) return fail(0);
    rdbms_row_to_record(*s, record, s->cur_row);
    return 0;
}
