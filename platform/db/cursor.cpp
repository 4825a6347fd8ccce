// Sessions and cursors over an engine connection: binds and defines in the call interface's
// external types, array execute, fetch n.
#include "platform/db/engine.h"
#include "platform/db/varnum.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>

// Only the address is kept. The value is read when the statement runs, so the caller's memory must
// still be valid then; step is the distance in bytes between the values of successive rows.
struct db_bind {
    const unsigned char* addr;
    int size, type, step;
};

// A statement goes through parse, bind and define, execute, then fetch. The shared conn keeps the
// connection alive for an open cursor even after its session logs off. Members are destroyed in
// reverse order, so result goes before the connection.
struct db_cursor_state {
    std::shared_ptr<db_conn> conn;
    std::string text;
    bool parsed = false;
    bool prepared = false;
    db_prepared prep;
    std::map<std::string, db_bind> binds;
    std::vector<db_define> defines;  // in column order
    std::vector<db_direct> plan;     // columns fetch_direct writes straight into its buffer
    std::unique_ptr<db_result> result;
    std::vector<db_value> values;  // the bound values of the row being run, kept for reuse
    db_row row;                    // the row being fetched, kept for reuse
    long rows = 0;
    int rc = 0;
    bool ended = false;  // the query's rows are all fetched: fetch answers no data

    // A row's fetch answered e: the end of the rows closes the result, a row counts; rc kept.
    int row_fetched(int e) {
        if (e == DBE_NO_DATA) {
            result.reset();
            ended = true;
        } else if (!e) {
            ++rows;
        }
        return rc = e;
    }
};

// "%.15g" switches to an exponent below 1e-4 and from 1e15 up, and the rest of the function
// rewrites those cases as plain decimals. 1e20 becomes 1 and twenty zeros. For 0.00001234 the
// digits are 1234 and the exponent is -5, so four zeros follow the point before the digits.
std::string db_real_text(double d) {
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", d);
    if (!std::strchr(b, 'e') && !std::strchr(b, 'E')) return b;
    std::snprintf(b, sizeof b, "%.0f", d);
    if (std::fabs(d) >= 1) return b;
    // below 1e-4: the 15 significant digits "%.15g" gives, written without the exponent (the
    // binary value's own digits would fill 30 places with noise)
    std::snprintf(b, sizeof b, "%.14e", std::fabs(d));
    std::string digits(1, b[0]);
    digits.append(b + 2, 14);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int exp10 = std::atoi(std::strchr(b, 'e') + 1);  // negative here
    if (exp10 < -130) return "0";                       // below what a number holds
    std::string s = d < 0 ? "-0." : "0.";
    s.append(static_cast<size_t>(-exp10 - 1), '0');
    return s + digits;
}

// ---- session ----

db_session::~db_session() { logoff(); }
// The source is left without a connection, so its destructor's logoff has nothing to release.
db_session::db_session(db_session&& o) noexcept : conn_(std::move(o.conn_)), error_(o.error_) {}
db_session& db_session::operator=(db_session&& o) noexcept {
    if (this != &o) {
        logoff();
        conn_ = std::move(o.conn_);
        error_ = o.error_;
    }
    return *this;
}

// Splits user/password@database at the first '@' and then at the first '/': "u/p@db" gives "u",
// "p" and "db". The old connection is dropped first, so a failed logon leaves the session logged
// off. The failure text is kept in the session because there is no connection to hold it.
int db_session::logon(std::string_view connect, const db_options& o) {
    logoff();
    std::string s(connect), user, password, database;
    size_t at = s.find('@');
    if (at != std::string::npos) {
        database = s.substr(at + 1);
        s.resize(at);
    }
    size_t slash = s.find('/');
    user = s.substr(0, slash);
    if (slash != std::string::npos) password = s.substr(slash + 1);
    std::string msg;
    int err = 0;
    if (o.engine == db_engine::postgres)
        conn_ = postgres_logon(user, password, database, err, msg);
    else
        conn_ = sqlite_logon(database.empty() ? o.default_database : database, o, err, msg);
    error_ = conn_ ? 0 : err;
    if (!conn_) last_logon_message_ = msg;
    return error_;
}

// Drops only this session's share of the connection; it closes when the last cursor opened on it
// lets go too.
void db_session::logoff() { conn_.reset(); }

int db_session::autocommit(bool on) {
    return error_ = conn_ ? conn_->set_autocommit(on) : DBE_NOT_LOGGED_ON;
}
int db_session::commit() { return error_ = conn_ ? conn_->commit() : DBE_NOT_LOGGED_ON; }
int db_session::rollback() { return error_ = conn_ ? conn_->rollback() : DBE_NOT_LOGGED_ON; }
std::string db_session::message() const { return conn_ ? conn_->message : last_logon_message_; }
std::string db_session::created_database() const { return conn_ ? conn_->created_path : std::string(); }

int db_session::open(db_cursor& c) {
    c.close();
    if (!conn_) return error_ = DBE_NOT_LOGGED_ON;
    c.st_->conn = conn_;
    c.st_->rc = 0;
    return error_ = 0;
}

// ---- values in and out ----

static int16_t get16(const unsigned char* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The value of bind b at row r.
static int value_in(const db_bind& b, int r, db_value& v) {
    const unsigned char* p = b.addr + static_cast<long>(r) * b.step;
    switch (b.type) {
    case DBT_INTEGER:
        v.kind = db_value::integer;
        if (b.size == 2) {
            v.i = get16(p);
        } else if (b.size == 8) {
            int64_t x;
            std::memcpy(&x, p, 8);
            v.i = x;
        } else {
            int32_t x;
            std::memcpy(&x, p, 4);
            v.i = x;
        }
        return 0;
    case DBT_VARNUM:
        // The first byte is the count of bytes that follow. Checking it here bounds the copy to 22
        // bytes.
        if (p[0] < 1 || p[0] > 21) return DBE_BAD_NUMBER;
        v.kind = db_value::varnum;
        std::memcpy(v.vn, p, p[0] + 1);
        return 0;
    case DBT_NUMBER:
        if (p[0] > 1 || (p[0] == 0 && (p[1] < 1 || p[1] > 21))) return DBE_BAD_NUMBER;
        v.kind = db_value::varnum;
        number_to_varnum(p, v.vn);
        return 0;
    case DBT_VARCHAR: {
        // The length is a two-byte prefix, read as unsigned so that lengths above 32767 do not
        // turn negative. It is held to the space after the prefix: a bind of size 10 with a stored
        // length of 20 yields 8 characters.
        int n = static_cast<uint16_t>(get16(p));
        if (n > b.size - 2) n = b.size - 2;
        if (n < 0) n = 0;
        v.kind = db_value::text;
        v.s.assign(reinterpret_cast<const char*>(p + 2), n);
        return 0;
    }
    case DBT_RAW:
        v.kind = db_value::bytes;
        v.s.assign(reinterpret_cast<const char*>(p), b.size);
        return 0;
    case DBT_DATE:
        // Seven bytes that form no acceptable date are passed on unchanged as bytes instead of
        // failing the row.
        if (db_date_text(p, v.s)) {
            v.kind = db_value::text;
        } else {
            v.kind = db_value::bytes;
            v.s.assign(reinterpret_cast<const char*>(p), 7);
        }
        return 0;
    default: {
        // The text ends at the first NUL or at the bind's size, so a full buffer needs no
        // terminator. Trailing blanks are kept.
        size_t n = strnlen(reinterpret_cast<const char*>(p), b.size);
        v.kind = db_value::text;
        v.s.assign(reinterpret_cast<const char*>(p), n);
        return 0;
    }
    }
}

bool db_date_text(const unsigned char* p, std::string& text) {
    auto in = [](int b, int lo, int hi) { return b >= lo && b <= hi; };
    if (!in(p[0], 100, 199) || !in(p[1], 100, 199) || !in(p[2], 0, 12) || !in(p[3], 0, 31) ||
        !in(p[4], 1, 24) || !in(p[5], 1, 60) || !in(p[6], 1, 60))
        return false;
    // Century and year are stored plus 100, and hour, minute and second plus 1. The bytes 120,
    // 124, 2, 29, 14, 31, 1 give "2024-02-29 13:30:00".
    int year = (p[0] - 100) * 100 + p[1] - 100;
    // Month and day may be zero only together and only with year zero, which lets a bare time of
    // day through as "0000-00-00 hh:mm:ss".
    if ((p[2] == 0) != (p[3] == 0) || (p[2] == 0 && year != 0)) return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, p[2], p[3], p[4] - 1,
                  p[5] - 1, p[6] - 1);
    text = buf;
    return true;
}

bool db_date_bytes(const std::string& text, unsigned char* p) {
    static const char form[] = "dddd-dd-dd dd:dd:dd";
    if (text.size() != sizeof form - 1) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (form[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != form[i])
            return false;
    auto num = [&](size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
    unsigned char d[7];
    int year = num(0, 4);
    d[0] = static_cast<unsigned char>(year / 100 + 100);
    d[1] = static_cast<unsigned char>(year % 100 + 100);
    d[2] = static_cast<unsigned char>(num(5, 2));
    d[3] = static_cast<unsigned char>(num(8, 2));
    d[4] = static_cast<unsigned char>(num(11, 2) + 1);
    d[5] = static_cast<unsigned char>(num(14, 2) + 1);
    d[6] = static_cast<unsigned char>(num(17, 2) + 1);
    std::string back;
    // The digits alone do not prove a date, so the bytes are turned back into text and compared:
    // month 13 or hour 24 fails here. p is written only after this check, so a refused text leaves
    // it untouched.
    if (!db_date_text(d, back) || back != text) return false;
    std::memcpy(p, d, 7);
    return true;
}

static std::string as_text(const db_value& v) {
    switch (v.kind) {
    case db_value::integer: return std::to_string(v.i);
    case db_value::real: return db_real_text(v.d);
    case db_value::varnum: return varnum_to_decimal(v.vn);
    default: return v.s;
    }
}

// The VARNUM of v, as its text gives it; false for a value that is no number.
static bool as_varnum(const db_value& v, unsigned char* out) {
    switch (v.kind) {
    case db_value::integer: varnum_from_int(v.i, out); return true;
    // A real that the direct conversion declines leaves the switch and is converted from its
    // decimal text at the end.
    case db_value::real:
        if (varnum_from_real15(v.d, out)) return true;
        break;
    case db_value::varnum: std::memcpy(out, v.vn, v.vn[0] + 1); return true;
    case db_value::number:
    case db_value::text:
        return varnum_from_short_decimal(v.s, out) || varnum_from_decimal(v.s, out);
    default: break;
    }
    return varnum_from_decimal(as_text(v), out);
}

// Fractions are rounded with halves going away from zero, so 2.5 gives 3 and -2.5 gives -3. Text
// is read up to the first character that does not belong to a number; DBE_BAD_NUMBER is returned
// only when no number starts it.
static int as_int(const db_value& v, int64_t& out) {
    switch (v.kind) {
    case db_value::integer: out = v.i; return 0;
    case db_value::real: out = static_cast<int64_t>(std::llround(v.d)); return 0;
    default: {
        std::string s = as_text(v);
        char* end;
        double d = std::strtod(s.c_str(), &end);
        if (end == s.c_str()) return DBE_BAD_NUMBER;
        out = static_cast<int64_t>(std::llround(d));
        return 0;
    }
    }
}

// When the data does not fit, it is cut and the indicator gets the full length; otherwise it gets
// 0. Ten characters into a plain field of size 6 store 6 and report 10, while a DBT_VARCHAR of
// size 6 has room for 4 after its length prefix. Plain fields are padded with blanks and get no
// NUL.
void db_text_out(const db_define& d, unsigned char* p, int16_t* ind, const void* data, size_t len) {
    int16_t flag = 0;
    if (d.type == DBT_VARCHAR) {
        size_t room = d.size > 2 ? d.size - 2 : 0;
        if (len > room) {
            flag = static_cast<int16_t>(len);
            len = room;
        }
        uint16_t n = static_cast<uint16_t>(len);
        std::memcpy(p, &n, 2);
        if (len) std::memcpy(p + 2, data, len);
    } else {
        size_t n = static_cast<size_t>(d.size);
        if (len > n) {
            flag = static_cast<int16_t>(len);
            len = n;
        }
        if (len) std::memcpy(p, data, len);
        std::memset(p + len, ' ', n - len);
    }
    if (ind) *ind = flag;
}

// Writes v into define d at row r.
int db_value_out(const db_define& d, int r, const db_value& v) {
    unsigned char* p = d.at(r);
    int16_t* ind = d.indicator(r);
    // A null is told only through the indicator; the buffer keeps what it held before.
    if (v.kind == db_value::null) {
        if (ind) *ind = -1;
        return 0;
    }
    int16_t flag = 0;
    switch (d.type) {
    case DBT_INTEGER: {
        int64_t x;
        if (int e = as_int(v, x)) return e;
        db_store_integer(p, d.size, x);
        break;
    }
    case DBT_VARNUM: {
        unsigned char tmp[24];
        if (!as_varnum(v, tmp)) return DBE_BAD_NUMBER;
        // Numbers are never cut to fit: the length byte and all the bytes after it must fit, or
        // the row fails with nothing written.
        if (tmp[0] + 1 > d.size) return DBE_TOO_LARGE;
        std::memcpy(p, tmp, tmp[0] + 1);
        break;
    }
    case DBT_NUMBER: {
        unsigned char tmp[24];
        if (!as_varnum(v, tmp)) return DBE_BAD_NUMBER;
        if (tmp[0] + 1 > d.size - NUMBER_FORM_BYTES) return DBE_TOO_LARGE;
        number_put_varnum(p, tmp);
        break;
    }
    case DBT_VARCHAR: {
        std::string converted;
        // Both arms are lvalues, so s refers to the value's own string without a copy. Only
        // integers, reals and varnums are built in converted, which must live as long as s.
        const std::string& s =
            v.kind == db_value::text || v.kind == db_value::bytes || v.kind == db_value::number
                ? v.s
                : (converted = as_text(v));
        size_t room = d.size > 2 ? d.size - 2 : 0, len = s.size();
        if (len > room) {
            flag = static_cast<int16_t>(len);
            len = room;
        }
        uint16_t n = static_cast<uint16_t>(len);
        std::memcpy(p, &n, 2);
        std::memcpy(p + 2, s.data(), len);
        break;
    }
    case DBT_RAW: {
        std::string s = as_text(v);
        size_t n = std::min(s.size(), static_cast<size_t>(d.size));
        std::memcpy(p, s.data(), n);
        std::memset(p + n, 0, d.size - n);
        break;
    }
    case DBT_DATE: {
        std::string s = as_text(v);
        // Text in the full date form is converted. Otherwise a value of exactly seven bytes is
        // taken as date bytes already, which is how value_in passes on a date it could not write
        // as text.
        if (v.kind == db_value::text && db_date_bytes(s, p)) break;
        if (s.size() != 7) return DBE_OTHER;
        std::memcpy(p, s.data(), 7);
        break;
    }
    default: {
        std::string converted;
        const std::string& s =
            v.kind == db_value::text || v.kind == db_value::bytes || v.kind == db_value::number
                ? v.s
                : (converted = as_text(v));
        size_t n = static_cast<size_t>(d.size), len = s.size();
        if (len > n) {
            flag = static_cast<int16_t>(len);
            len = n;
        }
        std::memcpy(p, s.data(), len);
        std::memset(p + len, ' ', n - len);
        break;
    }
    }
    // Reached only on success, so a failed conversion leaves the indicator unchanged.
    if (ind) *ind = flag;
    return 0;
}

// ---- cursor ----

db_cursor::db_cursor() : st_(std::make_unique<db_cursor_state>()) {}
db_cursor::~db_cursor() = default;
// The source gets a fresh state because the methods use st_ without testing it. A moved-from
// cursor is therefore just a closed one and can be opened again.
db_cursor::db_cursor(db_cursor&& o) noexcept : st_(std::move(o.st_)) {
    o.st_ = std::make_unique<db_cursor_state>();
}
db_cursor& db_cursor::operator=(db_cursor&& o) noexcept {
    if (this != &o) {
        st_ = std::move(o.st_);
        o.st_ = std::make_unique<db_cursor_state>();
    }
    return *this;
}

bool db_cursor::is_open() const { return st_->conn != nullptr; }

void db_cursor::close() {
    // The assignment below replaces the members in declaration order, conn first, so the result
    // has to be released by hand.
    st_->result.reset();  // before the connection it may use
    *st_ = db_cursor_state{};
}

// Ends the query but keeps the statement with its binds and defines, so execute can run it again.
// Until then a fetch answers DBE_FETCH_SEQUENCE.
int db_cursor::cancel() {
    st_->result.reset();
    st_->ended = false;
    return st_->rc = 0;
}

long db_cursor::rows_processed() const { return st_->rows; }
int db_cursor::rc() const { return st_->rc; }

// Only stores the text. It is prepared when the first row runs, so errors in the statement show up
// at execute. Binds, defines and the direct plan belong to the old statement and are dropped.
int db_cursor::parse(std::string_view statement) {
    auto& s = *st_;
    if (!s.conn) return s.rc = DBE_NOT_LOGGED_ON;
    s.result.reset();
    s.ended = false;
    s.text.assign(statement);
    s.parsed = true;
    s.prepared = false;
    s.binds.clear();
    s.defines.clear();
    s.plan.clear();
    s.rows = 0;
    return s.rc = 0;
}

// Binding a name again replaces the earlier bind. The name is not compared with the statement's
// parameters here; a parameter left without a bind is reported at execute as DBE_NOT_BOUND.
int db_cursor::bind(std::string_view name, const void* addr, int size, int type, int step) {
    auto& s = *st_;
    if (!s.parsed) return s.rc = DBE_FETCH_SEQUENCE;
    s.binds[std::string(name)] = {static_cast<const unsigned char*>(addr), size, type, step};
    return s.rc = 0;
}

int db_cursor::define(int pos, void* addr, int size, int type, int16_t* ind, int step,
                      int ind_step) {
    auto& s = *st_;
    if (!s.parsed) return s.rc = DBE_FETCH_SEQUENCE;
    db_define d{static_cast<unsigned char*>(addr), size, type, step, ind_step, ind, pos};
    if (s.result) s.result->forget();
    // The list stays sorted by position with one entry for each: with 1 and 3 defined, 2 goes
    // between them, and a second define of 3 replaces the first.
    auto it = std::lower_bound(s.defines.begin(), s.defines.end(), pos,
                               [](const db_define& x, int p) { return x.pos < p; });
    if (it != s.defines.end() && it->pos == pos)
        *it = d;
    else
        s.defines.insert(it, d);
    return s.rc = 0;
}

// Runs the statement once with the bound values of row r.
static int run_row(db_cursor_state& s, int r, long& changes) {
    // The prepared form is reused for the other rows of an array and for later executes, until
    // parse brings a new text.
    if (!s.prepared) {
        s.prep = s.conn->prepare(s.text);
        s.prepared = true;
    }
    if (s.prep.several) {
        s.conn->message = "more than one statement in one call";
        return DBE_SYNTAX;
    }
    s.values.resize(s.prep.params.size());
    for (size_t k = 0; k < s.values.size(); ++k) {
        auto b = s.binds.find(s.prep.params[k]);
        if (b == s.binds.end()) return DBE_NOT_BOUND;
        if (int e = value_in(b->second, r, s.values[k])) return e;
    }
    changes = 0;
    return s.conn->run(s.prep, s.values, s.result, changes);
}

int db_cursor::execute() { return execute_array(1, 0); }

int db_cursor::execute_array(int iterations, int offset) {
    auto& s = *st_;
    if (!s.conn) return s.rc = DBE_NOT_LOGGED_ON;
    if (!s.parsed) return s.rc = DBE_FETCH_SEQUENCE;
    s.result.reset();
    s.ended = false;
    s.rows = 0;
    // Rows offset to iterations - 1 are run: (5, 2) runs rows 2, 3 and 4. A count not above the
    // offset still runs one row, so (2, 2) runs row 2.
    if (iterations <= offset) iterations = offset + 1;
    for (int r = offset; r < iterations; ++r) {
        long changes = 0;
        // Stops at the first failing row. s.rows then holds the changes of the rows before it, and
        // nothing here undoes them.
        if (int e = run_row(s, r, changes)) return s.rc = e;
        s.rows += changes;
        // A query runs for one row of binds only, since the cursor holds a single result.
        if (s.prep.query) break;
    }
    return s.rc = 0;
}

// Row r is written to slot r of each define. If the rows end early, the call returns DBE_NO_DATA
// although slots were filled: with 3 rows left, fetch(5) fills three and adds 3 to rows_processed,
// which runs on from the last execute. The caller has to take the difference to see how many
// arrived.
int db_cursor::fetch(int rows) {
    auto& s = *st_;
    if (s.ended) return s.rc = DBE_NO_DATA;
    if (!s.result) return s.rc = DBE_FETCH_SEQUENCE;
    for (int r = 0; r < rows; ++r) {
        if (int e = s.row_fetched(s.result->next_into(s.defines, r, s.row))) return e;
    }
    return s.rc = 0;
}

int db_cursor::plan_direct(std::vector<db_direct> plan) {
    auto& s = *st_;
    if (!s.parsed) return s.rc = DBE_FETCH_SEQUENCE;
    s.plan = std::move(plan);
    if (s.result) s.result->forget();
    return s.rc = 0;
}

bool db_cursor::direct_capable() const { return st_->conn && st_->conn->direct_results(); }

// Fetches one row and counts it as fetch does, with the same answers at the end of the rows or
// without a result. done is false unless next_direct sets it.
int db_cursor::fetch_direct(unsigned char* buf, bool& done) {
    auto& s = *st_;
    done = false;
    if (s.ended) return s.rc = DBE_NO_DATA;
    if (!s.result) return s.rc = DBE_FETCH_SEQUENCE;
    return s.row_fetched(s.result->next_direct(s.defines, s.plan, buf, s.row, done));
}

void db_cursor::complete_row() {
    if (st_->result) st_->result->complete();
}

int db_cursor::exec_fetch(int rows) {
    if (st_->conn) st_->conn->fetch_hint = rows;
    int e = execute();
    // The hint sits on the connection, which other cursors may share, so it is cleared before the
    // error check and applies to this execute alone.
    if (st_->conn) st_->conn->fetch_hint = 0;
    if (e) return e;
    // A statement that produces no rows has no result and succeeds here without a fetch.
    if (!st_->result) return st_->rc = 0;
    return fetch(rows);
}
