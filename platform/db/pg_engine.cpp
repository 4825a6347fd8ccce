// The server engine: PostgreSQL through libpq. Server and port come from libpq's own
// settings (PGHOST, PGPORT); user, password and database from the connect string. Texts cross
// the connection byte for byte as ISO 8859-1; a text bound where the server reads bytes goes as
// its bytes.
// Queries read through server-side cursors in chunks; with auto-commit on they run in a reading
// transaction that ends when the last cursor closes or before the next write (open cursors
// then set their remaining rows aside, spool.h), so that every write still commits at once.
// A read that opens its own reading transaction sends the begin, the cursor and its first rows
// in one pipeline: one round trip.
#include "platform/db/engine.h"
#include "platform/db/pq_calls.h"
#include "platform/db/rewrite.h"
#include "platform/db/spool.h"
#include "platform/db/varnum.h"

#include <cctype>
#include <cstring>
#include <map>
#include <set>

namespace {

constexpr unsigned bytea_oid = 17;
constexpr unsigned timestamp_oid = 1114;

// A time without a date ("0000-00-00 HH:MM:SS") is held in a timestamp as that time of the
// year 0, which PostgreSQL writes as 1 BC; it sorts before every date, as its text does.
const std::string no_date = "0000-00-00", year_zero = "0001-01-01", year_zero_tail = " BC";

std::string timestamp_in(const std::string& text) {
    if (text.compare(0, no_date.size(), no_date) != 0) return text;
    return year_zero + text.substr(no_date.size()) + year_zero_tail;
}

std::string timestamp_out(std::string text) {
    size_t tail = text.size() >= year_zero_tail.size() ? text.size() - year_zero_tail.size() : 0;
    if (text.compare(0, year_zero.size(), year_zero) == 0 &&
        text.compare(tail, std::string::npos, year_zero_tail) == 0)
        text = no_date + text.substr(year_zero.size(), tail - year_zero.size());
    return text;
}

int map_state(const char* state, const db_prepared& p) {
    std::string s = state ? state : "";
    if (s == "23505") return p.unique_index ? DBE_UNIQUE_INDEX : DBE_UNIQUE;
    if (s == "42P01") return DBE_NO_TABLE;
    if (s == "42704" && p.account) return DBE_NO_USER;
    if (s == "55P03") return DBE_BUSY;
    if (s == "40P01") return DBE_DEADLOCK;
    if (s == "42703") return DBE_BAD_COLUMN;
    if (s == "42P07" || s == "42701" || s == "42P06") return DBE_NAME_USED;
    if (s == "42601") return DBE_SYNTAX;
    if (s == "23502") return DBE_NOT_NULL;
    if (s == "22003" || s == "22001") return DBE_TOO_LARGE;
    if (s == "22P02") return DBE_BAD_NUMBER;
    if (s == "42501") return DBE_NO_PRIVILEGE;
    if (s == "57014") return DBE_CANCELLED;
    if (s.rfind("28", 0) == 0) return DBE_LOGON_DENIED;
    if (s.rfind("08", 0) == 0) return DBE_LOST;
    // the server ends the connection (shut down or crashed), as the answer before its end says
    if (s == "57P01" || s == "57P02") return DBE_LOST;
    return DBE_OTHER;
}

std::string unescape_bytea(const char* text) {
    size_t n = 0;
    unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
    std::string r(reinterpret_cast<char*>(b), n);
    PQfreemem(b);
    return r;
}

// The value of a field into v, reusing v's text buffer.
void field_value(PGresult* r, int row, int col, db_value& v) {
    v.kind = db_value::null;
    if (PQgetisnull(r, row, col)) return;
    const char* s = PQgetvalue(r, row, col);
    switch (PQftype(r, col)) {
    case 20:
    case 21:
    case 23:
        v.kind = db_value::integer;
        v.i = std::strtoll(s, nullptr, 10);
        break;
    case 700:
    case 701:
        v.kind = db_value::real;
        v.d = std::strtod(s, nullptr);
        break;
    case 1700:
        v.kind = db_value::number;
        v.s.assign(s, PQgetlength(r, row, col));
        break;
    case bytea_oid:
        v.kind = db_value::bytes;
        v.s = unescape_bytea(s);
        break;
    case timestamp_oid:
        v.kind = db_value::text;
        v.s = timestamp_out(std::string(s, PQgetlength(r, row, col)));
        break;
    default:
        v.kind = db_value::text;
        v.s.assign(s, PQgetlength(r, row, col));
        break;
    }
}

struct pgsql_conn;

// The rows of a query. A plain query reads them in chunks from a server-side cursor of the
// open transaction; a locking query (for update) reads them all at execute, so that a lock it
// cannot get is answered there.
struct pgsql_result : db_result {
    pgsql_conn* conn = nullptr;  // set while the server-side cursor is open
    std::string portal;
    PGresult* r = nullptr;        // the current chunk, or the whole result
    int row = 0;
    int asked = 0;                // rows the current chunk asked for
    db_spool ahead;               // rows read ahead when the cursor had to close early
    int pending = 0;              // error met while reading ahead
    explicit pgsql_result(PGresult* res) : r(res) {}
    pgsql_result(pgsql_conn* c, std::string name) : conn(c), portal(std::move(name)) {}
    ~pgsql_result() override;
    int next(db_row& out) override;
    int next_into(const std::vector<db_define>& defs, int r, db_row& scratch) override;
    int take(db_row& out);       // the next row of the current chunk: 0 or DBE_NO_DATA
    int fetch_chunk();           // 0 with a chunk, DBE_NO_DATA at the end, else an error
    int took_chunk(PGresult* res, int rows);  // a chunk that came: as fetch_chunk
    void drain();                // reads every remaining row and closes the cursor
};

constexpr int chunk_rows = 100;

// The connections whose last commit has been sent and not yet answered, linked through
// next_unsent (a plain list: it outlives every connection, also at the program's end).
pgsql_conn* unsent = nullptr;

struct pgsql_conn : db_conn {
    PGconn* pg = nullptr;
    bool autocommit = true;
    bool in_txn = false;    // a transaction of the caller (auto-commit off)
    bool read_txn = false;  // a transaction opened to read through server-side cursors
    // The commit ending a reading transaction has been sent in a pipeline and its answer not
    // yet read: the server ends the transaction as soon as the commit arrives, and the next
    // reading pipeline goes out behind it without waiting.
    bool commit_sent = false;
    pgsql_conn* next_unsent = nullptr;
    int portal_count = 0;
    std::set<pgsql_result*> portals;
    std::map<std::string, std::vector<std::string>> columns;
    // The types the server reads the placeholders of a statement as, by the statement's text.
    std::map<std::string, std::vector<unsigned>> param_types;
    // Lock waits of a transaction that holds locks (it has written or locked rows): its "nowait"
    // lock waits in the server, for up to held_wait_bound_s, so that the server's deadlock check
    // sees every cycle among such waits and ends one of them (answered as a deadlock, which the
    // caller never waits for again); a wait that runs out answers as a deadlock too. Waiting in
    // slices with the caller's pauses between them hid cycles from the server: transactions
    // holding rows went on refusing each other for minutes.
    bool holds_locks = false;
    static constexpr int held_wait_bound_s = 10;
    ~pgsql_conn() override {
        unlink_unsent();
        if (pg) PQfinish(pg);
    }

    // Reads the answers of a pipeline up to and with its sync; the first error's code, with
    // the message kept as check leaves it.
    int read_to_sync(const db_prepared& p) {
        int e = 0;
        for (int nulls = 0; nulls < 2 && PQstatus(pg) == CONNECTION_OK;) {
            PGresult* r = PQgetResult(pg);
            if (!r) {
                ++nulls;
                continue;
            }
            nulls = 0;
            auto st = PQresultStatus(r);
            if (st == PGRES_PIPELINE_SYNC) {
                PQclear(r);
                break;
            }
            if (!e && st != PGRES_PIPELINE_ABORTED) e = check(r, p);
            PQclear(r);
        }
        return e;
    }

    // Takes the answer of a commit sent without waiting and leaves the pipeline, so that the
    // connection takes single statements again. A failing commit of a reading transaction
    // loses nothing: its message is not kept.
    void settle() {
        settle_others();
        settle_own();
    }
    void settle_own() {
        if (!commit_sent) return;
        commit_sent = false;
        unlink_unsent();
        std::string keep = message;
        read_to_sync({});
        PQexitPipelineMode(pg);
        message = keep;
    }
    // Before a session of the process speaks to the server, the commits the process's other
    // sessions sent are answered: whatever this session does next finds nothing held by
    // their ended reads.
    void settle_others() {
        for (pgsql_conn* o = unsent; o;) {
            if (o == this) {
                o = o->next_unsent;
                continue;
            }
            o->settle_own();  // leaves the list
            o = unsent;
        }
    }
    void unlink_unsent() {
        for (pgsql_conn** at = &unsent; *at; at = &(*at)->next_unsent)
            if (*at == this) {
                *at = next_unsent;
                next_unsent = nullptr;
                return;
            }
    }

    // Ends the reading transaction without waiting for the server's answer.
    void send_commit() {
        settle();
        if (PQenterPipelineMode(pg) != 1) {
            simple("commit");
            return;
        }
        if (PQsendQueryParams(pg, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1 ||
            PQpipelineSync(pg) != 1) {  // the sync sends the pipeline on its way
            read_to_sync({});
            PQexitPipelineMode(pg);
            return;
        }
        commit_sent = true;
        next_unsent = unsent;
        unsent = this;
    }

    // Runs a statement without parameters; 0 or the error.
    int simple(const std::string& sql, const db_prepared& p = {}) {
        settle();
        PGresult* r = PQexec(pg, sql.c_str());
        int e = check(r, p);
        PQclear(r);
        return e;
    }

    int check(PGresult* r, const db_prepared& p) {
        auto st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return 0;
        message = PQerrorMessage(pg);
        while (!message.empty() && message.back() == '\n') message.pop_back();
        if (PQstatus(pg) != CONNECTION_OK) return DBE_LOST;
        return map_state(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr, p);
    }

    void drain_all() {
        auto copy = portals;
        for (auto* p : copy) p->drain();
    }

    // Ends the reading transaction: open cursors keep their remaining rows in memory.
    void end_read_txn() {
        drain_all();
        if (read_txn) {
            read_txn = false;
            simple("commit");
        }
    }

    // A server-side cursor is done with.
    void release(pgsql_result* r) {
        portals.erase(r);
        r->conn = nullptr;
        std::string keep = message;
        if (read_txn && portals.empty()) {
            read_txn = false;
            send_commit();  // closes the cursor too
        } else if (in_txn || read_txn) {
            simple("close " + r->portal);
        }
        message = keep;
    }

    std::vector<std::string> columns_of(const std::string& table) {
        auto it = columns.find(table);
        if (it != columns.end()) return it->second;
        std::vector<std::string> cols;
        const char* sql =
            "select attname from pg_attribute where attrelid = to_regclass($1) "
            "and attnum > 0 and not attisdropped order by attnum";
        const char* v[1] = {table.c_str()};
        settle();
        PGresult* r = PQexecParams(pg, sql, 1, nullptr, v, nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i) cols.push_back(PQgetvalue(r, i, 0));
        PQclear(r);
        if (!cols.empty()) columns[table] = cols;
        return cols;
    }

    db_prepared prepare(std::string_view sql) override {
        return postgres_rewrite(
            sql, [this](const std::string& t) { return columns_of(t); },
            [this](const std::string& user, const std::string& password) {
                // the verifier, made here in the form the server keeps (its password_encryption:
                // SCRAM-SHA-256 unless a site chose md5): the password itself never goes out.
                // The role's name as the server folds it, which an md5 verifier holds.
                std::string role = user;
                for (char& ch : role) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                settle();
                char* v = PQencryptPasswordConn(pg, password.c_str(), role.c_str(), nullptr);
                std::string verifier = v ? v : "";
                if (v) PQfreemem(v);
                return verifier;
            });
    }

    // The server's types of the placeholders of sql: 0 or the types, or the error of a
    // statement that cannot be prepared (the statement itself would fail the same way).
    int types_of(const std::string& sql, int n, const db_prepared& p,
                 const std::vector<unsigned>*& types) {
        auto it = param_types.find(sql);
        if (it == param_types.end()) {
            settle();
            PGresult* r = PQprepare(pg, "", sql.c_str(), n, nullptr);
            int e = check(r, p);
            PQclear(r);
            if (e) return e;
            r = PQdescribePrepared(pg, "");
            e = check(r, p);
            std::vector<unsigned> found;
            if (!e)
                for (int k = 0; k < PQnparams(r); ++k) found.push_back(PQparamtype(r, k));
            PQclear(r);
            if (e) return e;
            if (param_types.size() >= 1000) param_types.clear();  // statements of the past
            it = param_types.emplace(sql, std::move(found)).first;
        }
        types = &it->second;
        return 0;
    }

    int run_one(const std::string& sql, const db_prepared& p, const std::vector<db_value>& values,
                std::unique_ptr<db_result>& result, long& changes, bool last, bool portal,
                bool begin = false) {
        size_t n = values.size();
        std::vector<std::string> texts(n);
        std::vector<const char*> vals(n);
        std::vector<int> lens(n), formats(n);
        std::vector<unsigned> types(n);
        // a text bound where the server reads bytes (an inverted key value) goes as its bytes
        const std::vector<unsigned>* server_types = nullptr;
        for (size_t k = 0; last && k < n && !server_types; ++k)
            if (values[k].kind == db_value::text)
                if (int e = types_of(sql, static_cast<int>(n), p, server_types)) return e;
        for (size_t k = 0; k < n; ++k) {
            const db_value& v = values[k];
            bool as_bytes = v.kind == db_value::bytes ||
                            (v.kind == db_value::text && server_types &&
                             k < server_types->size() && (*server_types)[k] == bytea_oid);
            if (as_bytes) {
                texts[k] = v.s;
                formats[k] = 1;
                types[k] = bytea_oid;
            } else {
                switch (v.kind) {
                case db_value::null: vals[k] = nullptr; continue;
                case db_value::integer: texts[k] = std::to_string(v.i); break;
                case db_value::real: texts[k] = db_real_text(v.d); break;
                case db_value::varnum: texts[k] = varnum_to_decimal(v.vn); break;
                default:
                    texts[k] = server_types && k < server_types->size() &&
                                       (*server_types)[k] == timestamp_oid
                                   ? timestamp_in(v.s)
                                   : v.s;
                    break;
                }
            }
            vals[k] = texts[k].c_str();
            lens[k] = static_cast<int>(texts[k].size());
        }
        std::string name;
        std::string text = sql;
        if (portal) {
            name = "tvx_c" + std::to_string(++portal_count);
            text = "declare " + name + " no scroll cursor for " + sql;
        }
        if (begin)
            return open_portal(text, name, p, static_cast<int>(n), types.data(), vals.data(),
                               lens.data(), formats.data(), result);
        settle();
        PGresult* r = PQexecParams(pg, text.c_str(), static_cast<int>(last ? n : 0),
                                   last ? types.data() : nullptr, last ? vals.data() : nullptr,
                                   last ? lens.data() : nullptr, last ? formats.data() : nullptr,
                                   0);
        int e = check(r, p);
        if (e) {
            PQclear(r);
            return e;
        }
        if (portal) {
            PQclear(r);
            auto res = std::make_unique<pgsql_result>(this, name);
            portals.insert(res.get());
            result = std::move(res);
            return 0;
        }
        if (last && p.query) {
            result = std::make_unique<pgsql_result>(r);
            return 0;
        }
        if (last) changes = std::strtol(PQcmdTuples(r), nullptr, 10);
        PQclear(r);
        return 0;
    }

    // Begins a reading transaction, declares the cursor and fetches the rows the caller wants
    // first, in one pipeline.
    int open_portal(const std::string& declare, const std::string& name, const db_prepared& p,
                    int n, const unsigned* types, const char* const* vals, const int* lens,
                    const int* formats, std::unique_ptr<db_result>& result) {
        // behind a commit still on its way, in the same pipeline
        settle_others();
        bool behind = commit_sent;
        commit_sent = false;
        unlink_unsent();
        if (!behind && PQenterPipelineMode(pg) != 1) return DBE_LOST;
        int first = fetch_hint > 0 ? fetch_hint : 0;
        std::string fetch = "fetch forward " + std::to_string(first) + " from " + name;
        PQsendQueryParams(pg, "begin", 0, nullptr, nullptr, nullptr, nullptr, 0);
        PQsendQueryParams(pg, declare.c_str(), n, types, vals, lens, formats, 0);
        if (first) PQsendQueryParams(pg, fetch.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        PQpipelineSync(pg);
        int e = 0;
        PGresult* rows = nullptr;
        if (behind) {
            std::string keep = message;
            read_to_sync({});
            message = keep;
        }
        // one answer per statement sent, each ended by a null, then the sync
        for (int k = 0; k < (first ? 3 : 2); ++k) {
            PGresult* r = PQgetResult(pg);
            if (!r) {
                if (!e) e = DBE_LOST;
                break;
            }
            if (!e && PQresultStatus(r) != PGRES_PIPELINE_ABORTED) e = check(r, p);
            if (k == 2 && !e) rows = r;
            else PQclear(r);
            while ((r = PQgetResult(pg)) != nullptr) PQclear(r);
        }
        // the rest up to the sync (two nulls in a row: nothing more will come)
        {
            std::string keep = message;
            read_to_sync(p);
            message = keep;
        }
        PQexitPipelineMode(pg);
        read_txn = true;  // a failure rolls it back
        if (e) {
            if (rows) PQclear(rows);
            return e;
        }
        auto res = std::make_unique<pgsql_result>(this, name);
        portals.insert(res.get());
        if (rows) res->took_chunk(rows, first);
        result = std::move(res);
        return 0;
    }

    int run(const db_prepared& p, const std::vector<db_value>& values,
            std::unique_ptr<db_result>& result, long& changes) override {
        result.reset();
        changes = 0;
        if (p.noop) return 0;
        if (!p.changes_table.empty()) {
            columns.erase(p.changes_table);
            param_types.clear();
        }
        bool portal = p.query && !p.lock;
        // a read of its own: begin, cursor and first rows in one round trip
        if (portal && !in_txn && !read_txn && autocommit && !p.nowait && p.texts.size() == 1) {
            int e = run_one(p.texts[0], p, values, result, changes, true, true, true);
            if (e) {
                result.reset();
                std::string keep = message;
                if (read_txn) {
                    read_txn = false;
                    simple("rollback");
                }
                message = keep;
            }
            return e;
        }
        // with auto-commit on, a write must not wait for open cursors to commit
        if (!portal && read_txn) end_read_txn();
        if (!autocommit && !in_txn) {
            if (int e = simple("begin")) return e;
            in_txn = true;
        }
        // a reading transaction begun for this query alone needs no savepoint: a failure
        // ends it
        bool fresh_read = false;
        if (portal && !in_txn && !read_txn) {
            if (int e = simple("begin")) return e;
            read_txn = fresh_read = true;
        }
        bool txn = (in_txn || read_txn) && !fresh_read;
        // a lock outside a transaction runs in one of its own
        bool own_txn = !txn && p.lock;
        if (own_txn)
            if (int e = simple("begin")) return e;
        // a failing statement inside a transaction undoes only itself
        if (txn)
            if (int e = simple("savepoint tvx_stmt")) return e;
        // nowait also covers the table lock a statement takes before its rows
        bool held_wait = p.nowait && in_txn && holds_locks;
        if (p.nowait)
            simple(held_wait ? "set lock_timeout = " + std::to_string(held_wait_bound_s * 1000) : "set lock_timeout = 1");
        int e = 0;
        for (size_t i = 0; i < p.texts.size() && !e; ++i) {
            bool last = i + 1 == p.texts.size();
            e = run_one(held_wait ? waiting_form(p.texts[i]) : p.texts[i], p, values, result, changes, last,
                        last && portal);
        }
        if (held_wait && e == DBE_BUSY) {
            e = DBE_DEADLOCK;
            message = "lock wait of more than " + std::to_string(held_wait_bound_s) + " seconds while holding locks";
        }
        if (!e && in_txn && (p.lock || !p.query)) holds_locks = true;
        std::string keep = message;
        if (p.nowait) simple("set lock_timeout = 0");
        if (txn) simple(e ? "rollback to savepoint tvx_stmt" : "release savepoint tvx_stmt");
        if (own_txn) simple(e ? "rollback" : "commit");
        if (e) result.reset();
        if (read_txn && portals.empty()) {
            read_txn = false;
            simple(e ? "rollback" : "commit");
        }
        message = keep;
        return e;
    }

    int set_autocommit(bool on) override {
        if (on && in_txn)
            if (int e = commit()) return e;
        if (!on && read_txn) end_read_txn();
        autocommit = on;
        return 0;
    }

    // A lock statement as it waits (for lock_timeout): without "nowait", which would refuse at once.
    static std::string waiting_form(const std::string& sql) {
        std::vector<sql_token> t = sql_tokens(sql);
        std::erase_if(t, [](const sql_token& x) { return x.kind == sql_tok::word && x.is("nowait"); });
        return sql_join(t);
    }

    void end_locks() { holds_locks = false; }

    int commit() override { return end_txn("commit"); }
    int rollback() override { return end_txn("rollback"); }

    // Ends the open transaction with the statement ("commit" or "rollback"); 0 when none is open.
    int end_txn(const char* statement) {
        if (!in_txn) return 0;
        drain_all();
        end_locks();
        in_txn = false;
        return simple(statement);
    }
};

pgsql_result::~pgsql_result() {
    if (r) PQclear(r);
    if (conn) conn->release(this);
}

int pgsql_result::take(db_row& out) {
    if (!r || row >= PQntuples(r)) return DBE_NO_DATA;
    int n = PQnfields(r);
    out.resize(n);
    for (int c = 0; c < n; ++c) field_value(r, row, c, out[c]);
    ++row;
    return 0;
}

int pgsql_result::fetch_chunk() {
    if (r) PQclear(r);
    r = nullptr;
    row = 0;
    std::string sql = "fetch forward " + std::to_string(chunk_rows) + " from " + portal;
    conn->settle();
    PGresult* res = PQexec(conn->pg, sql.c_str());
    int e = conn->check(res, db_prepared{});
    if (e) {
        r = res;
        conn->release(this);
        return e;
    }
    return took_chunk(res, chunk_rows);
}

int pgsql_result::took_chunk(PGresult* res, int rows) {
    if (r) PQclear(r);
    r = res;
    row = 0;
    asked = rows;
    if (PQntuples(r) < rows) conn->release(this);
    return PQntuples(r) > 0 ? 0 : DBE_NO_DATA;
}

int pgsql_result::next(db_row& out) {
    if (!ahead.empty()) return ahead.take(out);
    if (pending) return pending;
    if (take(out) == 0) return 0;
    if (!conn) return DBE_NO_DATA;
    if (int e = fetch_chunk()) return e;
    return take(out);
}

// Texts and numbers go from the server's text straight into text, VARCHAR and VARNUM defines;
// the rest through a db_value.
int pgsql_result::next_into(const std::vector<db_define>& defs, int at, db_row& scratch) {
    if (!ahead.empty() || pending || !r) return db_result::next_into(defs, at, scratch);
    if (row >= PQntuples(r)) {
        if (!conn) return DBE_NO_DATA;
        if (int e = fetch_chunk()) return e;
    }
    int n = PQnfields(r), row_at = row++;  // the row is taken, as next takes it
    if (scratch.empty()) scratch.resize(1);
    for (const db_define& d : defs) {
        int c = d.pos - 1;
        if (c < 0 || c >= n) return 1007;
        unsigned char* p = d.at(at);
        int16_t* ind = d.indicator(at);
        if (PQgetisnull(r, row_at, c)) {
            if (ind) *ind = -1;
            continue;
        }
        unsigned type = PQftype(r, c);
        bool plain = type != 20 && type != 21 && type != 23 && type != 700 && type != 701 &&
                     type != bytea_oid;  // a text or a number's decimal text
        if (plain && (d.type == DBT_TEXT || d.type == DBT_VARCHAR)) {
            db_text_out(d, p, ind, PQgetvalue(r, row_at, c), static_cast<size_t>(PQgetlength(r, row_at, c)));
            continue;
        }
        if (plain && d.type == DBT_VARNUM) {
            std::string_view text(PQgetvalue(r, row_at, c), static_cast<size_t>(PQgetlength(r, row_at, c)));
            unsigned char tmp[24];
            if (!varnum_from_short_decimal(text, tmp) && !varnum_from_decimal(text, tmp))
                return DBE_BAD_NUMBER;
            if (tmp[0] + 1 > d.size) return DBE_TOO_LARGE;
            std::memcpy(p, tmp, tmp[0] + 1);
            if (ind) *ind = 0;
            continue;
        }
        field_value(r, row_at, c, scratch[0]);
        if (int e = db_value_out(d, at, scratch[0])) return e;
    }
    return 0;
}

void pgsql_result::drain() {
    db_row row_out;
    while (take(row_out) == 0) ahead.put(row_out);
    while (conn) {
        int e = fetch_chunk();
        if (e && e != DBE_NO_DATA) {
            pending = e;
            break;
        }
        while (take(row_out) == 0) ahead.put(row_out);
    }
}

}  // namespace

std::shared_ptr<db_conn> postgres_logon(const std::string& user, const std::string& password,
                                        const std::string& database, int& err,
                                        std::string& message) {
    std::vector<const char*> keys, vals;
    if (!user.empty()) {
        keys.push_back("user");
        vals.push_back(user.c_str());
    }
    if (!password.empty()) {
        keys.push_back("password");
        vals.push_back(password.c_str());
    }
    if (!database.empty()) {
        keys.push_back("dbname");
        vals.push_back(database.c_str());
    }
    keys.push_back("application_name");
    vals.push_back("talvex");
    // The system's texts are bytes. Each byte crosses as the character of its own number
    // (ISO 8859-1), so that a Unicode database keeps every byte and sorts texts in the order
    // of their bytes, as the system's key comparison does.
    keys.push_back("client_encoding");
    vals.push_back("LATIN1");
    // dates are read in the one form the session converts ("YYYY-MM-DD HH:MM:SS")
    keys.push_back("options");
    vals.push_back("-c datestyle=ISO");
    keys.push_back(nullptr);
    vals.push_back(nullptr);
    if (!pq_library()) {
        err = DBE_NO_SERVER;
        message = "cannot load libpq";
        return nullptr;
    }
    auto c = std::make_shared<pgsql_conn>();
    // the database part is a name, never read as further connection settings
    c->pg = PQconnectdbParams(keys.data(), vals.data(), 0);
    if (!c->pg || PQstatus(c->pg) != CONNECTION_OK) {
        message = c->pg ? PQerrorMessage(c->pg) : "out of memory";
        while (!message.empty() && message.back() == '\n') message.pop_back();
        bool denied = message.find("password") != std::string::npos ||
                      message.find("role") != std::string::npos ||
                      message.find("authentication") != std::string::npos;
        err = denied ? DBE_LOGON_DENIED : DBE_NO_SERVER;
        return nullptr;
    }
    PQsetNoticeProcessor(c->pg, [](void*, const char*) {}, nullptr);
    err = 0;
    return c;
}
