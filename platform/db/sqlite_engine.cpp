// The embedded engine: one SQLite file per database name in the data folder.
#include "platform/db/engine.h"
#include "platform/db/rewrite.h"
#include "platform/db/spool.h"
#include "platform/db/sqlite_calls.h"
#include "platform/db/sqlite_values.h"
#include "platform/db/varnum.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <filesystem>
#include <set>

namespace {

// How long a statement without nowait waits for another writer before answering busy.
constexpr int busy_wait_ms = 10000;

// Each connection reads the database file through a map of up to this many bytes: a new
// connection (every program's start) then finds the pages in the system's file cache instead of
// copying each one into its own page cache first. Writes still go through the journal as
// before (the map is read-only, WAL and locking unchanged), and other processes' writes are seen
// through the map as through a read.
constexpr long long mapped_bytes = 1LL << 30;

struct sqlite_conn;

// Rows of a query, stepped on demand; set aside (drained) when a write outside a transaction
// must not wait for the query to end before it commits.
struct sqlite_result : db_result {
    sqlite_conn* conn;
    sqlite3_stmt* st;
    db_prepared prep;
    db_spool rows;
    int pending = 0;  // error met while draining, answered after the drained rows
    std::vector<unsigned char> rowid_of;  // prep.rowid_columns, a byte a column
    sqlite_result(sqlite_conn* c, sqlite3_stmt* s, const db_prepared& p);
    ~sqlite_result() override;
    int step(db_row& row);
    int next(db_row& row) override;
    int next_into(const std::vector<db_define>& defs, int r, db_row& scratch) override;
    // Straight into a buffer: the plan checked once against the defines, the row's defines
    // left for complete() (lazy points at them while they wait).
    struct plan_step {
        int col = 0;     // the column, from 0
        int kind = 0;    // DBD_*
        int offset = 0, size = 0, scale = 0;
        bool is_signed = false;
        unsigned char trim = 0, pad = 0;
        int room = 0;          // DBD_TEXT: the define's room; DBD_SCALED, DBD_PARTS: its VARNUM room
        bool (*parts_out)(uint64_t, int, bool, uint16_t, void*) = nullptr;  // DBD_PARTS
        uint16_t form = 0;
        uint64_t bound = 0;    // DBD_SCALED, DBD_PARTS: from here a VARNUM may not fit the room;
                               // DBD_INTEGER: 10^digits
    };
    std::vector<plan_step> steps;
    std::vector<int> eager;  // defines written at every row: the row ids
    struct eager_step {
        int define = 0, col = 0;
        unsigned char* addr = nullptr;  // an 18-byte text the row id is printed into, or null
        int16_t* ind = nullptr;
    };
    std::vector<eager_step> eager_steps;
    bool plan_ok = false, planned = false;
    int columns = 0;  // of the statement, when planned
    const std::vector<db_define>* lazy = nullptr;
    int next_direct(const std::vector<db_define>& defs, const std::vector<db_direct>& plan,
                    unsigned char* buf, db_row& scratch, bool& done) override;
    void complete() override;
    void forget() override {
        lazy = nullptr;
        planned = false;
    }
    void check_plan(const std::vector<db_define>& defs, const std::vector<db_direct>& plan, int n);
    bool put_direct(const plan_step& ps, unsigned char* buf);
    int put(const db_define& d, int r, int n, db_value& v);
    void drain();
    void finish();
    // Steps the statement: 0 with a row to read, else DBE_NO_DATA or the error (the result finished).
    int advance();
    [[gnu::noinline]] int stepped_out(int rc);
};

struct sqlite_conn : db_conn {
    sqlite3* db = nullptr;
    bool autocommit = true;
    bool in_txn = false;
    bool wrote = false;  // the transaction holds the write lock (it has run a write)
    // SQLite ended the transaction by itself after a failed statement (a full disk, say): what
    // follows runs in a fresh one that its COMMIT rolls back, answering this error.
    int lost = 0;
    std::string lost_message;
    std::set<sqlite_result*> active;
    int busy_ms = busy_wait_ms;  // the busy timeout set on db
    // Prepared statements not in use, by text, for the next execute of the same text.
    // The keys are the statements' own texts.
    std::multimap<std::string_view, sqlite3_stmt*> idle;

    sqlite3_stmt* take(const std::string& sql, int& rc) {
        rc = SQLITE_OK;
        auto it = idle.find(sql);
        if (it != idle.end()) {
            sqlite3_stmt* st = it->second;
            idle.erase(it);
            return st;
        }
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
        }
        return st;
    }

    // Keeps a finished statement for reuse; a connection keeps at most a few hundred.
    void give_back(sqlite3_stmt* st) {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (idle.size() >= 256) {
            sqlite3_finalize(st);
            return;
        }
        idle.emplace(sqlite3_sql(st), st);
    }

    void wait_for_writers(int ms) {
        if (ms == busy_ms) return;
        sqlite3_busy_timeout(db, ms);
        busy_ms = ms;
    }

    void forget_statements() {
        for (auto& [sql, st] : idle) sqlite3_finalize(st);
        idle.clear();
    }

    ~sqlite_conn() override {
        while (!active.empty()) (*active.begin())->finish();
        forget_statements();
        if (in_txn) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }

    int fail(int rc, const db_prepared& p) {
        message = sqlite3_errmsg(db);
        return map_error(db, rc, p);
    }

    int exec(const char* sql) {
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? 0 : fail(rc, db_prepared{});
    }

    void drain_all() {
        auto copy = active;
        for (auto* r : copy) r->drain();
    }

    db_prepared prepare(std::string_view sql) override { return sqlite_rewrite(sql); }
    bool direct_results() const override { return true; }

    int run(const db_prepared& p, const std::vector<db_value>& values,
            std::unique_ptr<db_result>& result, long& changes) override {
        result.reset();
        changes = 0;
        if (p.noop) return 0;
        if (!autocommit && !in_txn) {
            if (int e = exec("BEGIN")) return e;
            in_txn = true;
            wrote = false;
        }
        if (autocommit && !p.query) drain_all();
        wait_for_writers(p.nowait ? 0 : busy_wait_ms);
        for (size_t n = 0; n < p.texts.size(); ++n) {
            int rc;
            sqlite3_stmt* st = take(p.texts[n], rc);
            if (!st) return fail(rc, p);
            for (int k = 1; k <= sqlite3_bind_parameter_count(st); ++k) {
                const char* name = sqlite3_bind_parameter_name(st, k);
                for (size_t j = 0; name && j < p.params.size(); ++j)
                    if (p.params[j] == name) bind_value(st, k, values[j]);
            }
            bool last = n + 1 == p.texts.size();
            if (last && p.query) {
                result = std::make_unique<sqlite_result>(this, st, p);
                return 0;
            }
            rc = sqlite3_step(st);
            while (rc == SQLITE_ROW) rc = sqlite3_step(st);
            if (rc != SQLITE_DONE) {
                int e = fail(rc, p);
                give_back(st);
                if (in_txn && sqlite3_get_autocommit(db)) {
                    if (!lost) {
                        lost = e;
                        lost_message = message;
                    }
                    std::string keep = message;
                    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                    message = keep;
                    return e;
                }
                // A lock refused to a transaction that has only read: its snapshot would keep
                // every retry refused once the holder commits, so it starts again afresh.
                if ((rc & 0xFF) == SQLITE_BUSY && p.lock && in_txn && !wrote) {
                    std::string keep = message;
                    drain_all();
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                    in_txn = false;
                    message = keep;
                }
                return e;
            }
            if (in_txn) wrote = true;
            if (last) changes = sqlite3_changes(db);
            give_back(st);
            // a changed schema makes every kept statement prepare again
            if (!p.changes_table.empty() || p.unique_index) forget_statements();
        }
        return 0;
    }

    int set_autocommit(bool on) override {
        int e = on && in_txn ? commit() : 0;
        autocommit = on;  // a failed commit has ended the transaction too
        return e;
    }

    // A COMMIT that fails (a full disk, say) may have ended the transaction inside SQLite
    // already; either way it is rolled back, so that nothing of it stays and the next
    // transaction begins afresh.
    int commit() override {
        if (!in_txn) return 0;
        drain_all();
        wait_for_writers(busy_wait_ms);
        int e = 0;
        if (lost) {
            e = lost;
            message = lost_message;
            lost = 0;
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            e = exec("COMMIT");
        }
        if (e) {
            std::string keep = message;
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            message = keep;
        }
        in_txn = false;
        return e;
    }

    int rollback() override {
        if (!in_txn) return 0;
        drain_all();
        lost = 0;
        int e = sqlite3_get_autocommit(db) ? 0 : exec("ROLLBACK");
        in_txn = false;
        return e;
    }
};

sqlite_result::sqlite_result(sqlite_conn* c, sqlite3_stmt* s, const db_prepared& p)
    : conn(c), st(s), prep(p), rowid_of(p.rowid_columns.begin(), p.rowid_columns.end()) {
    conn->active.insert(this);
}

sqlite_result::~sqlite_result() { finish(); }

void sqlite_result::finish() {
    lazy = nullptr;
    if (!st) return;
    conn->give_back(st);
    st = nullptr;
    conn->active.erase(this);
}

inline int sqlite_result::advance() {
    int rc = sqlite3_step(st);
    return rc == SQLITE_ROW ? 0 : stepped_out(rc);
}

int sqlite_result::stepped_out(int rc) {
    int e = rc == SQLITE_DONE ? DBE_NO_DATA : conn->fail(rc, prep);
    finish();
    return e;
}

int sqlite_result::step(db_row& row) {
    lazy = nullptr;
    if (int e = advance()) return e;
    int n = sqlite3_column_count(st);
    row.resize(n);
    const std::vector<bool>& ids = prep.rowid_columns;
    for (int i = 0; i < n; ++i) {
        // a null or other value counts as printf's %d counts it: as its integer
        if (static_cast<size_t>(i) < ids.size() && ids[i])
            rowid_value(sqlite3_column_int64(st, i), row[i]);
        else
            column_value(st, i, row[i]);
    }
    return 0;
}

// Below this magnitude the VARNUM of every m x 10^k fits a room of the bytes given: below
// 10^(2 x (room - 4)).
static uint64_t varnum_sure_bound(int room) {
    int sure = 2 * (room - 4);
    return sure < 0 ? 0 : sure < 20 ? pow10_u64(sure) : UINT64_MAX;
}

// The common pairs of column and define go straight from SQLite's value into the define; the
// rest through a db_value.
int sqlite_result::put(const db_define& d, int r, int n, db_value& v) {
    const int ids = static_cast<int>(rowid_of.size());
    {
        int i = d.pos - 1;
        if (i < 0 || i >= n) return 1007;
        unsigned char* p = d.at(r);
        int16_t* ind = d.indicator(r);
        bool rowid = i < ids && rowid_of[i];
        if (rowid && d.type == DBT_TEXT && d.size == 18) {
            // printed in place: 18 digits, zero-padded (the common case of a row id)
            if (row_id_18(sqlite3_column_int64(st, i), p)) {
                if (ind) *ind = 0;
                return 0;
            }
        }
        if (rowid && (d.type == DBT_TEXT || d.type == DBT_VARCHAR)) {
            char b[24];
            char* end = b + sizeof b;
            char* t = rowid_text(sqlite3_column_int64(st, i), end);
            db_text_out(d, p, ind, t, static_cast<size_t>(end - t));
            return 0;
        }
        if (!rowid) {
            sqlite3_value* c = sqlite3_column_value(st, i);
            int type = sqlite3_value_type(c);
            if (type == SQLITE_NULL) {
                if (ind) *ind = -1;
                return 0;
            }
            // a value that surely fits the define is made in place (copying it from a
            // buffer just written byte by byte would stall on the wide loads of the copy)
            if (type == SQLITE_INTEGER && d.type == DBT_INTEGER) {
                // as db_value_out stores an integer: cut to the define's width
                db_store_integer(p, d.size, sqlite3_value_int64(c));
                if (ind) *ind = 0;
                return 0;
            }
            if (type == SQLITE_INTEGER && d.type == DBT_VARNUM) {
                unsigned char tmp[24];
                int64_t x = sqlite3_value_int64(c);
                unsigned char* to = d.size >= varnum_int_bound(x) ? p : tmp;
                varnum_from_int(x, to);
                if (to == tmp) {
                    if (tmp[0] + 1 > d.size) return DBE_TOO_LARGE;
                    std::memcpy(p, tmp, tmp[0] + 1);
                }
                if (ind) *ind = 0;
                return 0;
            }
            if (type == SQLITE_FLOAT && d.type == DBT_VARNUM) {
                unsigned char tmp[24];
                unsigned char* to = d.size >= 22 ? p : tmp;
                if (varnum_from_real15(sqlite3_value_double(c), to)) {
                    if (to == tmp) {
                        if (tmp[0] + 1 > d.size) return DBE_TOO_LARGE;
                        std::memcpy(p, tmp, tmp[0] + 1);
                    }
                    if (ind) *ind = 0;
                    return 0;
                }
            }
            if (d.type == DBT_NUMBER && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
                // the parts of what the VARNUM would hold, without its bytes
                uint64_t m;
                int k;
                bool neg, made;
                if (type == SQLITE_INTEGER) {
                    int64_t x = sqlite3_value_int64(c);
                    neg = x < 0;
                    m = neg ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
                    k = 0;
                    made = m < 1000000000000000000ULL;
                } else {
                    double x = sqlite3_value_double(c);
                    made = real15_scaled(x, m, k);
                    neg = x < 0 && m != 0;
                    k = -k;
                }
                if (made) {
                    strip_trailing_zeros(m, k);
                    int room = d.size - NUMBER_FORM_BYTES;
                    if (m >= varnum_sure_bound(room) && varnum_parts_bytes(m, k, neg) > room)
                        return DBE_TOO_LARGE;
                    number_put_parts(p, m, k, neg);
                    if (ind) *ind = 0;
                    return 0;
                }
            }
            if ((type == SQLITE_TEXT || type == SQLITE_BLOB) &&
                (d.type == DBT_TEXT || d.type == DBT_VARCHAR)) {
                const void* b = sqlite3_value_blob(c);
                db_text_out(d, p, ind, b, static_cast<size_t>(sqlite3_value_bytes(c)));
                return 0;
            }
        }
        if (rowid)
            rowid_value(sqlite3_column_int64(st, i), v);
        else
            column_value(st, i, v);
        return db_value_out(d, r, v);
    }
}

int sqlite_result::next_into(const std::vector<db_define>& defs, int r, db_row& scratch) {
    if (!rows.empty() || pending || !st) return db_result::next_into(defs, r, scratch);
    lazy = nullptr;
    if (int e = advance()) return e;
    int n = sqlite3_column_count(st);
    if (scratch.empty()) scratch.resize(1);
    for (const db_define& d : defs)
        if (int e = put(d, r, n, scratch[0])) return e;
    return 0;
}

void sqlite_result::check_plan(const std::vector<db_define>& defs,
                               const std::vector<db_direct>& plan, int n) {
    planned = true;
    plan_ok = !plan.empty();
    steps.assign(plan.size(), plan_step{});
    eager.clear();
    eager_steps.clear();
    const int ids = static_cast<int>(rowid_of.size());
    for (size_t j = 0; j < defs.size(); ++j) {
        const db_define& d = defs[j];
        int i = d.pos - 1;
        if (i < 0 || i >= n) plan_ok = false;
        if (i >= 0 && i < ids && rowid_of[i]) {
            eager.push_back(static_cast<int>(j));
            bool text_18 = d.type == DBT_TEXT && d.size == 18 && d.addr;
            eager_steps.push_back({static_cast<int>(j), i, text_18 ? d.addr : nullptr, d.ind});
            continue;
        }
        // every other define has its column in the plan, in the form its type makes
        const db_direct* p = nullptr;
        size_t k = 0;
        for (; k < plan.size() && !p; ++k)
            if (plan[k].pos == d.pos) p = &plan[k];
        if (!p || d.addr == nullptr) {
            plan_ok = false;
            continue;
        }
        plan_step& ps = steps[k - 1];
        ps.col = p->pos - 1;
        ps.kind = p->kind;
        ps.offset = p->offset;
        ps.size = p->size;
        ps.scale = p->scale;
        ps.is_signed = p->is_signed;
        ps.trim = p->trim;
        ps.pad = p->pad;
        switch (p->kind) {
        case DBD_TEXT:
            if (d.type != DBT_VARCHAR || d.size < 2 || p->size < 0) plan_ok = false;
            ps.room = d.size - 2;
            break;
        case DBD_SCALED:
            if (d.type != DBT_NUMBER || p->scale < 0 || p->scale > 15 ||
                (p->size != 2 && p->size != 4 && p->size != 6 && p->size != 8))
                plan_ok = false;
            ps.room = d.size - NUMBER_FORM_BYTES;
            ps.bound = varnum_sure_bound(ps.room);
            break;
        case DBD_INTEGER:
            if (d.type != DBT_INTEGER || (d.size != 2 && d.size != 4) || (p->size != 2 && p->size != 4) ||
                p->digits < 1 || p->digits > (p->size == 2 ? 4 : 9) || p->digits > (d.size == 2 ? 4 : 9))
                plan_ok = false;
            ps.bound = pow10_u64(p->digits < 1 ? 1 : p->digits > 9 ? 9 : p->digits);
            break;
        case DBD_PARTS:
            if (d.type != DBT_VARNUM || !p->parts_out) plan_ok = false;
            ps.room = d.size;
            ps.bound = varnum_sure_bound(ps.room);
            if (p->scale < 0 || p->scale > 15) ps.scale = -1;  // a real is split by its search
            ps.parts_out = p->parts_out;
            ps.form = p->form;
            break;
        default: plan_ok = false; break;
        }
    }
    for (const db_direct& p : plan) {
        bool found = false;
        for (const db_define& d : defs) found = found || d.pos == p.pos;
        if (!found || p.pos < 1 || p.pos > n) plan_ok = false;
    }
}

// Big-endian, the low-order size bytes of u.
static inline void put_be(unsigned char* out, uint64_t u, int size) {
    uint64_t be = __builtin_bswap64(u);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&be);
    switch (size) {
    case 8: std::memcpy(out, b, 8); break;
    case 6: std::memcpy(out, b + 2, 6); break;
    case 4: std::memcpy(out, b + 4, 4); break;
    default: std::memcpy(out, b + 6, 2); break;
    }
}

// n bytes (w <= n <= 2w) from b to out as two moves of w bytes, the first and the last w,
// which overlap in the middle.
template <size_t w>
static inline void copy_two_moves(unsigned char* out, const unsigned char* b, size_t n) {
    unsigned char head[w], tail[w];
    std::memcpy(head, b, w);
    std::memcpy(tail, b + n - w, w);
    std::memcpy(out, head, w);
    std::memcpy(out + n - w, tail, w);
}

// n bytes from b to out, and n bytes of c at out: a field's few bytes by a few overlapping
// moves instead of a library call.
static inline void copy_short(unsigned char* out, const void* from, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(from);
    if (n >= 16 && n <= 32) {
        copy_two_moves<16>(out, b, n);
    } else if (n >= 8 && n < 16) {
        copy_two_moves<8>(out, b, n);
    } else if (n >= 4 && n < 8) {
        copy_two_moves<4>(out, b, n);
    } else if (n > 0 && n < 4) {
        out[0] = b[0];
        out[n / 2] = b[n / 2];
        out[n - 1] = b[n - 1];
    } else if (n > 32) {
        std::memcpy(out, b, n);
    }
}

// An integer or real column value as m x 10^k with its sign; a real is tried first at *scale
// places when a scale is given. False for other kinds and reals of more than 15 digits.
// (In line at each column kind that takes it: the integer case is a few instructions.)
[[gnu::always_inline]] static inline bool value_parts(sqlite3_value* c, int type, const int* scale, uint64_t& m, int& k,
                                                     bool& neg) {
    if (type == SQLITE_INTEGER) {
        int64_t x = sqlite3_value_int64(c);
        neg = x < 0;
        m = neg ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
        k = 0;
        return true;
    }
    if (type != SQLITE_FLOAT) return false;
    double x = sqlite3_value_double(c);
    if (scale && real15_at_scale(x, *scale, m)) k = -*scale;
    else if (real15_scaled(x, m, k)) k = -k;
    else return false;
    neg = x < 0 && m != 0;
    return true;
}

static inline void fill_short(unsigned char* out, unsigned char c, size_t n) {
    uint64_t w = 0x0101010101010101ULL * c;
    if (n >= 8 && n <= 32) {
        std::memcpy(out, &w, 8);
        std::memcpy(out + n - 8, &w, 8);
        if (n > 16) {
            std::memcpy(out + 8, &w, 8);
            std::memcpy(out + n - 16, &w, 8);
        }
    } else if (n >= 4 && n < 8) {
        std::memcpy(out, &w, 4);
        std::memcpy(out + n - 4, &w, 4);
    } else if (n > 0 && n < 4) {
        out[0] = c;
        out[n / 2] = c;
        out[n - 1] = c;
    } else if (n > 32) {
        std::memset(out, c, n);
    }
}

inline bool sqlite_result::put_direct(const plan_step& p, unsigned char* buf) {
    sqlite3_value* c = sqlite3_column_value(st, p.col);
    int type = sqlite3_value_type(c);
    unsigned char* out = buf + p.offset;
    switch (p.kind) {
    case DBD_TEXT: {
        if (type != SQLITE_TEXT && type != SQLITE_BLOB) return false;
        const void* b = sqlite3_value_blob(c);
        size_t len = static_cast<size_t>(sqlite3_value_bytes(c));
        size_t size = static_cast<size_t>(p.size);
        size_t n = len < static_cast<size_t>(p.room) ? len : static_cast<size_t>(p.room);
        if (n > size) n = size;
        copy_short(out, b, n);
        while (n > 0 && out[n - 1] == p.trim) --n;
        fill_short(out + n, p.pad, size - n);
        return true;
    }
    case DBD_SCALED: {
        // the parts the DBT_NUMBER define would hold
        uint64_t m;
        int k;
        bool neg;
        if (!value_parts(c, type, &p.scale, m, k, neg) || m >= 1000000000000000000ULL) return false;
        // (m's trailing zeros matter only to a VARNUM's length, or to a shift below zero)
        if (m >= p.bound) {
            strip_trailing_zeros(m, k);
            if (varnum_parts_bytes(m, k, neg) > p.room) return false;  // too large for the define
        }
        int shift = k + p.scale;
        if (shift < 0) {
            strip_trailing_zeros(m, k);
            shift = k + p.scale;
        }
        uint64_t u;
        if (!scaled_binary(m, shift, neg, p.is_signed, u)) return false;
        put_be(out, u, p.size);
        return true;
    }
    case DBD_PARTS: {
        // the parts of the VARNUM the define would hold, when it fits the define
        uint64_t m;
        int k;
        bool neg;
        if (!value_parts(c, type, p.scale >= 0 ? &p.scale : nullptr, m, k, neg)) return false;
        if (m >= p.bound) {
            strip_trailing_zeros(m, k);
            if (varnum_parts_bytes(m, k, neg) > p.room) return false;  // too large for the define
        }
        return p.parts_out(m, k, neg, p.form, out);
    }
    case DBD_INTEGER: {
        if (type != SQLITE_INTEGER) return false;
        int64_t x = sqlite3_value_int64(c);
        if (x < 0 && !p.is_signed) return false;
        uint64_t a = x < 0 ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
        if (a >= p.bound) return false;
        put_be(out, static_cast<uint64_t>(x), p.size);
        return true;
    }
    default: return false;
    }
}

int sqlite_result::next_direct(const std::vector<db_define>& defs,
                               const std::vector<db_direct>& plan, unsigned char* buf,
                               db_row& scratch, bool& done) {
    done = false;
    if (!rows.empty() || pending || !st) return db_result::next_into(defs, 0, scratch);
    lazy = nullptr;
    if (int e = advance()) return e;
    if (!planned) {
        columns = sqlite3_column_count(st);
        check_plan(defs, plan, columns);
    }
    if (scratch.empty()) scratch.resize(1);
    if (plan_ok) {
        const plan_step* p = steps.data();
        const plan_step* end = p + steps.size();
        while (p < end && put_direct(*p, buf)) ++p;
        if (p == end) {
            for (const eager_step& e : eager_steps) {
                // printed in place: 18 digits, zero-padded (the common case of a row id)
                if (e.addr && row_id_18(sqlite3_column_int64(st, e.col), e.addr)) {
                    if (e.ind) *e.ind = 0;
                    continue;
                }
                if (int err = put(defs[e.define], 0, columns, scratch[0])) return err;
            }
            lazy = &defs;
            done = true;
            return 0;
        }
    }
    int n = sqlite3_column_count(st);
    for (const db_define& d : defs)
        if (int e = put(d, 0, n, scratch[0])) return e;
    return 0;
}

void sqlite_result::complete() {
    if (!lazy || !st) return;
    const std::vector<db_define>& defs = *lazy;
    lazy = nullptr;
    int n = sqlite3_column_count(st);
    db_value v;
    size_t e = 0;
    for (size_t j = 0; j < defs.size(); ++j) {
        if (e < eager.size() && eager[e] == static_cast<int>(j)) {
            ++e;
            continue;
        }
        put(defs[j], 0, n, v);  // checked when the row was fetched
    }
}

int sqlite_result::next(db_row& row) {
    if (!rows.empty()) return rows.take(row);
    if (pending) return pending;
    if (!st) return DBE_NO_DATA;
    return step(row);
}

void sqlite_result::drain() {
    complete();
    db_row row;
    while (st) {
        int e = step(row);
        if (e == 0) {
            rows.put(row);
        } else if (e != DBE_NO_DATA) {
            pending = e;
        }
    }
}

bool valid_database_name(const std::string& n) {
    if (n.empty() || n[0] == '.') return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
              c == '$' || c == '#'))
            return false;
    return true;
}

}  // namespace

std::shared_ptr<db_conn> sqlite_logon(const std::string& database, const db_options& o, int& err,
                                      std::string& message) {
    if (!valid_database_name(database)) {
        err = DBE_NO_SERVER;
        message = "invalid database name";
        return nullptr;
    }
    std::error_code ec;
    std::filesystem::create_directories(o.data_dir, ec);
    // database names are case-blind
    std::string name = database;
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string path = o.data_dir + "/" + name + ".db";
    if (!sqlite_library()) {
        err = DBE_NO_SERVER;
        message = "cannot load libsqlite3";
        return nullptr;
    }
    bool existed = std::filesystem::exists(path, ec);
    auto c = std::make_shared<sqlite_conn>();
    // a connection is used by one thread at a time: no mutex around each call
    int rc = sqlite3_open_v2(path.c_str(), &c->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        message = c->db ? sqlite3_errmsg(c->db) : "cannot open the database";
        err = DBE_NO_SERVER;
        return nullptr;
    }
    sqlite3_extended_result_codes(c->db, 1);
    sqlite3_busy_timeout(c->db, busy_wait_ms);
    sqlite3_exec(c->db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(c->db, ("PRAGMA mmap_size=" + std::to_string(mapped_bytes)).c_str(), nullptr, nullptr, nullptr);
    if (!existed) c->created_path = path;
    err = 0;
    return c;
}
