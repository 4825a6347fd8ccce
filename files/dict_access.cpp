// Reads, positions, scans and writes of the dictionary tables, over one dictionary or over all
// of them in the order user, distribution, main.
#include "files/dict_tables.h"

#include <cstring>

#include "files/io.h"
#include "format/bigendian.h"

namespace {

// A null rec selects the table's one static buffer, shared by all dictionaries, so a later call on
// that table with a null rec overwrites what an earlier one left there.
unsigned char* buffer_of(int t, void* rec) {
    return rec ? static_cast<unsigned char*>(rec) : dict_default_buffer(t);
}

// Common path to the driver for one table of one dictionary. A closed table yields -1 before the
// driver is reached. The slot's call_flags are merged into each request, so it goes the same way,
// local or server, as the open did. The image already exists here because opening the table built
// it, so the name passed has no effect.
int call(int d, int t, int op, int mode, unsigned char* rec, int key) {
    dict_state& s = dict_slots[d];
    if (s.handle[t] < 0) return -1;
    return io_dispatch(op, s.call_flags | mode, s.handle[t], rec, dict_tables[t].length,
                       dict_table_keys(t), key, dict_table_image(t, ""));
}

// Positions on key k (mode first) when asked, then reads the record equal to the buffer's key.
int read_one(int d, int t, unsigned char* rec, int k, bool always_position) {
    dict_state& s = dict_slots[d];
    if (s.handle[t] < 0) return -1;
    // A k of 0 or less keeps the current key. Otherwise a named dictionary is repositioned only
    // when the key changes: after an open cur_key is 1, so k = 1 goes straight to the read, while
    // k = 2 positions first and is remembered for later calls.
    if (k > 0 && (always_position || k != s.cur_key[t])) {
        call(d, t, IO_POSITION, IOF_FIRST, rec, k);
        s.cur_key[t] = k;
    }
    return call(d, t, IO_READ, 0, rec, s.cur_key[t]);
}

// Returns the index of the dictionary that held the record, or -1, not a zero status. A negative d
// searches the slots in opening order and the first match wins, so an earlier dictionary hides an
// equal key in a later one. dict_current stays on the match, which lets dict_next with a negative
// d carry on there; a miss resets it to 0.
int dict_read(int d, int t, void* rec, int k) {
    unsigned char* b = buffer_of(t, rec);
    if (d < 0) {
        for (int i = 0; i < dict_open_count; ++i) {
            dict_current = i;
            if (read_one(i, t, b, k, true) == 0) return i;
        }
        dict_current = 0;
        return -1;
    }
    if (d >= dict_open_count) return -1;
    dict_current = d;
    return read_one(d, t, b, k, false) == 0 ? d : -1;
}

int dict_start(int d, int t, void* rec, int k) {
    unsigned char* b = buffer_of(t, rec);
    if (d < 0) {
        for (int i = 0; i < dict_open_count; ++i) {
            dict_current = i;
            // A dictionary opened without this table is passed over with its current key
            // untouched.
            if (dict_slots[i].handle[t] < 0) continue;
            dict_slots[i].cur_key[t] = k;
            if (call(i, t, IO_POSITION, 0, b, k) == 0) return i;
        }
        dict_current = 0;
        return -1;
    }
    if (d >= dict_open_count) return -1;
    dict_current = d;
    dict_slots[d].cur_key[t] = k;
    // With an explicit d the index comes back whatever the position reports; only the search above
    // uses that result to choose a dictionary.
    call(d, t, IO_POSITION, 0, b, k);
    return d;
}

int dict_next(int d, int t, void* rec) {
    // A negative d means the dictionary last used, not a search: at the end of that table the
    // result is -1 and the scan does not move on to the next dictionary.
    if (d < 0) d = dict_current;
    if (d >= dict_open_count) return -1;
    dict_current = d;
    return call(d, t, IO_READ, IOF_NEXT, buffer_of(t, rec), dict_slots[d].cur_key[t]) == 0 ? d : -1;
}

// Write, rewrite and delete: op on the table's current key.
int dict_change(int d, int t, int op, void* rec) {
    // Success is 0 here, unlike the readers, which return a dictionary index.
    if (d < 0 || d >= dict_open_count) return -1;
    dict_current = d;
    return call(d, t, op, 0, buffer_of(t, rec), dict_slots[d].cur_key[t]) == 0 ? 0 : -1;
}

// The members that take a single dictionary refuse a negative index or a closed table.
bool single(int d, int t) { return d >= 0 && d < dict_open_count && dict_slots[d].handle[t] >= 0; }

}  // namespace

int dict_object_read(int d, void* r, int k) { return dict_read(d, DT_OBJECT, r, k); }
int dict_object_start(int d, void* r, int k) { return dict_start(d, DT_OBJECT, r, k); }
// The key argument is ignored by the next functions: the scan follows the key set by the last
// start or read.
int dict_object_next(int d, void* r, int) { return dict_next(d, DT_OBJECT, r); }
int dict_field_read(int d, void* r, int k) { return dict_read(d, DT_FIELD, r, k); }
int dict_field_start(int d, void* r, int k) { return dict_start(d, DT_FIELD, r, k); }
int dict_field_next(int d, void* r, int) { return dict_next(d, DT_FIELD, r); }
int dict_record_read(int d, void* r, int k) { return dict_read(d, DT_RECORD, r, k); }
int dict_record_start(int d, void* r, int k) { return dict_start(d, DT_RECORD, r, k); }
int dict_record_next(int d, void* r, int) { return dict_next(d, DT_RECORD, r); }
int dict_key_read(int d, void* r, int k) { return dict_read(d, DT_KEY, r, k); }
int dict_key_start(int d, void* r, int k) { return dict_start(d, DT_KEY, r, k); }
int dict_key_next(int d, void* r, int) { return dict_next(d, DT_KEY, r); }
int dict_documentation_read(int d, void* r, int k) { return dict_read(d, DT_DOC, r, k); }
int dict_documentation_start(int d, void* r, int k) { return dict_start(d, DT_DOC, r, k); }
int dict_documentation_next(int d, void* r, int) { return dict_next(d, DT_DOC, r); }

// Builds the full key in the caller's buffer and reads by it. rec must be a real buffer of
// DICT_DOC_LEN bytes, since it is cleared before any default could be chosen; the numbers go in
// big-endian to match the table's integer fields.
int dict_doc_line_read(int d, int type, int id, int line, unsigned char* rec) {
    std::memset(rec, 0, DICT_DOC_LEN);
    put_be16(rec + DD_TYPE, type);
    put_be16(rec + DD_ID, id);
    put_be16(rec + DD_LINE_NO, line);
    return dict_documentation_read(d, rec, 1);
}

// The table has a single key, hence the fixed 1. The check on d keeps a negative index from
// starting a search.
int dict_obj_rel_read(int d, void* r) { return single(d, DT_OBJ_REL) ? dict_read(d, DT_OBJ_REL, r, 1) : -1; }
int dict_obj_rel_start(int d, void* r) { return dict_start(d, DT_OBJ_REL, r, 1); }
int dict_obj_rel_next(int d, void* r) { return dict_next(d, DT_OBJ_REL, r); }
int dict_obj_rel_write(int d, void* r) { return single(d, DT_OBJ_REL) ? dict_change(d, DT_OBJ_REL, IO_WRITE, r) : -1; }

int dict_prog_rel_read(int d, void* r, int k) { return single(d, DT_PROG_REL) ? dict_read(d, DT_PROG_REL, r, k) : -1; }
int dict_prog_rel_start(int d, void* r, int k) { return dict_start(d, DT_PROG_REL, r, k); }
int dict_prog_rel_next(int d, void* r, int) { return dict_next(d, DT_PROG_REL, r); }
int dict_prog_rel_write(int d, void* r, int) { return single(d, DT_PROG_REL) ? dict_change(d, DT_PROG_REL, IO_WRITE, r) : -1; }
int dict_prog_rel_rewrite(int d, void* r, int) { return single(d, DT_PROG_REL) ? dict_change(d, DT_PROG_REL, IO_REWRITE, r) : -1; }
// Unlike write and rewrite, delete accepts a negative d and applies it to the dictionary last
// used, so a record found by a searching start or next can be deleted without knowing its index.
int dict_prog_rel_delete(int d, void* r, int) { return dict_change(d < 0 ? dict_current : d, DT_PROG_REL, IO_DELETE, r); }

int dict_prog_obj_read(int d, void* r, int k) { return single(d, DT_PROG_OBJ) ? dict_read(d, DT_PROG_OBJ, r, k) : -1; }
int dict_prog_obj_start(int d, void* r, int k) { return dict_start(d, DT_PROG_OBJ, r, k); }
int dict_prog_obj_next(int d, void* r, int) { return dict_next(d, DT_PROG_OBJ, r); }
int dict_prog_obj_write(int d, void* r, int) { return single(d, DT_PROG_OBJ) ? dict_change(d, DT_PROG_OBJ, IO_WRITE, r) : -1; }
int dict_prog_obj_rewrite(int d, void* r, int) { return single(d, DT_PROG_OBJ) ? dict_change(d, DT_PROG_OBJ, IO_REWRITE, r) : -1; }
int dict_prog_obj_delete(int d, void* r, int) { return dict_change(d < 0 ? dict_current : d, DT_PROG_OBJ, IO_DELETE, r); }
