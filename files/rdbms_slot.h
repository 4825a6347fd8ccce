// The relational driver's table slots, cached cursors and process-wide state (private to the
// driver's files and its white-box tests).
#pragma once

#include "files/ora_bind.h"
#include "files/sql_build.h"
#include "platform/db/db.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

constexpr int RDBMS_SLOTS = 100;
constexpr int RDBMS_KIND_ROWID = 9999;
constexpr int RDBMS_KIND_INSERT = -1, RDBMS_KIND_UPDATE = -2, RDBMS_KIND_DELETE = -3;

// Slot state flags.
enum : uint32_t {
    RS_IN_USE = 0x1,
    RS_NO_KEY = 0x2,          // the scan runs in table order
    RS_WAITING = 0x4,         // the row at cur_row waits for the next movement read
    RS_ROWID_ACTIVE = 0x8,    // the select by row id has an active result
    RS_ROWID_LOCKED = 0x10,   // the current row was read with a lock
    RS_ROW_LOCK = 0x20,       // the slot holds a row lock
    RS_CURRENT = 0x40,        // cur_row is a current row
    RS_BACKWARD = 0x80,
    RS_TABLE_LOCK = 0x100,
    RS_STRICT = 0x200,
    RS_EXACT = 0x400,
    RS_NO_ROWID = 0x800,
    RS_UNTOUCHED = 0x2000,    // nothing read or written since open
    RS_INDEX_LATER = 0x4000,
    RS_BUFFERED = 0x8000,
    RS_OPENING = 0x10000,
    RS_NO_STORAGE = 0x20000,
    RS_NO_PROBE = 0x40000,
    RS_MISSING = 0x800000,
    RS_SCAN_BITS = 0x782,     // what makes a scan's statement text
};

// Cursor bits beyond the scan bits.
enum : int { RC_ACTIVE = 0x1, RC_REBIND = 0x8000 };

struct rdbms_cursor {
    uint32_t stamp = 0;
    int cursor = -1;   // the session's cursor number
    int kind = 0;      // key number, RDBMS_KIND_ROWID, or a write kind
    int bits = 0;
    int parts = 0;
    int batches = 0;   // fetches the current result has used
    int demand = 0;    // rows to ask for at the next fetch
    int fetched = 0;   // rows fetched for the current result
    int bound_row = -1;  // select by row id: the row its binds point at
    int direct = 0;    // reads straight into the record: 0 not yet asked, 1 planned, -1 not
    db_cursor* engine = nullptr;  // planned: the session cursor's engine cursor
};

// One column of the row: a field occurrence or a descending-key column.
struct rdbms_col {
    uint32_t fld = 0;     // field descriptor offset
    int rec_off = 0;      // offset of the occurrence in the record
    uint16_t size = 0;    // size word
    uint16_t type = 0;    // type letter
    int row_off = 0;      // offset of the value in a row
    ora_bind_desc bind{}; // type and size (data set when binding)
};

// One part of the current scan's key.
struct key_part_entry {
    std::string column;     // the column expression ("desc$" and the name for a descending part)
    uint32_t fld = 0;
    int rec_off = 0;        // the field's place in the caller's record
    int row_off = 0;        // the part's column in a row (the desc$ column when compared through it)
    int kv_off = 0;         // where the value lies in key_values
    uint16_t size = 0, type = 0;
    ora_bind_desc bind{};   // bind type and size
    bool descending = false;
    bool reversed = false;  // descending XOR backwards
};

struct rdbms_slot {
    std::string name;          // table name
    std::string path;          // the file path the table was opened with
    std::list<rdbms_cursor> cursors;  // most recently used first
    bool laid_out = false;
    sql_table table;           // the table's shape for the statements
    std::vector<sql_key> keys; // the object's keys, in order
    std::vector<rdbms_col> cols;   // field columns
    std::vector<rdbms_col> descs;  // desc$ columns
    std::vector<unsigned char> rows;  // array_size rows of row_len bytes
    int rowid_at = 0;          // offset of the row id in a row
    int ind_at = 0;            // offset of the indicators in a row
    int col_count = 0;         // column binds, the row id included
    int row_len = 0;
    std::vector<unsigned char> key_values;
    std::vector<key_part_entry> parts;  // the current scan's key parts
    int parts_key = -1;        // the key they were laid out for (-1: none)
    bool parts_backward = false;
    int16_t key_ind[8] = {};
    int last_scan = -1;        // session cursor of the scan that ran before (its key binds point
                               // into key_values as it stands; -1: every cached scan binds again)
    int parts_used = 0;
    int parts_total = 0;
    int cur_key = 0;
    uint32_t flags = 0;
    int array_size = 1;
    int rows_in_buf = 0;
    int cur_row = 0;
    // Reads straight into the record: where and how each field column goes (empty when some
    // column needs the row buffer's conversion), and the session cursor whose current row
    // (row 0) is still to be written into the row buffer (-1: none).
    std::vector<db_direct> direct;
    int lazy_cursor = -1;

    unsigned char* row(int r) { return rows.data() + static_cast<size_t>(r) * row_len; }
    char* rowid(int r) { return reinterpret_cast<char*>(row(r) + rowid_at); }
    // Bind descriptors of every column (desc$ columns after the fields, the row id last when
    // the table has one) pointing into row r.
    std::vector<ora_bind_desc> binds(int r, bool with_rowid = true);
};

extern rdbms_slot rdbms_slots[RDBMS_SLOTS];

// Driver-wide state.
extern int rdbms_array_max, rdbms_array_min;
extern int rdbms_trans_state;   // 0 none, 1 begun by op 16, -1 implicit
extern int rdbms_trans_writes;
extern bool rdbms_pending;      // the session is still to be opened
// Driver calls since the GUI was last given an idle round, and when that was (run clock ms).
extern int rdbms_idle_calls;
extern uint64_t rdbms_last_idle;
extern int rdbms_catalogue;     // slot of the catalogue table, or -1

// A slot of a valid handle in use, or null.
rdbms_slot* rdbms_slot_of(int handle);

// Opens the pending session: 0, or -1 with iserrno (read_arrays: also read the array sizes).
int rdbms_session_open(bool read_arrays);

// Opening, creating and closing.
int rdbms_open(int flags, const char* path, unsigned char* desc, int array_size);
int rdbms_create(int flags, const char* path, unsigned char* desc, int array_size);
int rdbms_close(int handle, unsigned char* desc);
// Begins an implicit transaction when none runs: 0, or -1.
int rdbms_implicit_txn();
// Counts a write of an implicit transaction; commit_now commits at once.
void rdbms_count_write(bool commit_now);

// Writes.
int rdbms_insert(int handle, const unsigned char* record, unsigned char* desc, bool flush);
int rdbms_update(int handle, int flags, const unsigned char* record, unsigned char* desc,
                 int field_list);
int rdbms_delete(int handle, unsigned char* desc);
int rdbms_before_image(int handle, unsigned char* record);

// Row layout and key binds.
int rdbms_row_layout(rdbms_slot& s, const unsigned char* desc);
void rdbms_array_grow(rdbms_slot& s);

// Cursor cache.
rdbms_cursor* rdbms_cursor_find(rdbms_slot& s, int kind, int bits, int parts);
rdbms_cursor* rdbms_cursor_new(rdbms_slot& s, int kind, int bits, int parts);
void rdbms_cursor_free(rdbms_slot& s, rdbms_cursor* c);
int rdbms_cursor_reclaim();
void rdbms_cursor_free_all(rdbms_slot& s);
// The cursors' use clock: a cursor found is stamped with its next value (the least recently
// used is reclaimed first).
extern uint32_t rdbms_use_stamp;
inline void rdbms_cursor_touch(rdbms_cursor& c) { c.stamp = ++rdbms_use_stamp; }
// A one-off cursor of the session (reclaiming one when none is free), or -1.
int rdbms_oneoff_cursor();

// Scans.
int rdbms_start(int handle, int mode, const unsigned char* record, int key_no,
                unsigned char* desc, int source, int step);
int rdbms_read(int handle, int mode, unsigned char* record, int key_no, unsigned char* desc,
               int copy);
// A read on (mode IOF_NEXT or IOF_PREV) into record, as rdbms_read with copy set answers it: the
// short way when it continues a run of reads straight into the record with nothing else of the
// table between them.
int rdbms_read_on(int handle, int mode, unsigned char* record, int key_no, unsigned char* desc);
int rdbms_release(int handle);
int rdbms_refind(int handle, unsigned char* record, int key_no, unsigned char* desc,
                 int skip_reread, int backwards);
void rdbms_set_position(int handle, unsigned char* desc);
void rdbms_restart(int handle, unsigned char* desc);
int rdbms_table_exists(const char* table);
int key_check_passthru(const unsigned char* desc, int key_no);

// Row conversions between a record and row r.
void rdbms_record_to_row(rdbms_slot& s, const unsigned char* record, int r);
void rdbms_row_to_record(rdbms_slot& s, unsigned char* record, int r);
// Writes into the row buffer a row read straight into the record (every slot's: all).
void rdbms_complete_row(rdbms_slot& s);
void rdbms_complete_rows();
extern bool rdbms_lazy_rows;  // a row so read since the last rdbms_complete_rows

// Descriptor walking (offsets from the operations-table base).
uint32_t rdbms_key_def(const unsigned char* desc, int key_no);
