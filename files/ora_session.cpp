// The database session of the process and its cursor pool.
#include "files/ora_session.h"
#include "files/db_password.h"
#include "files/ora_types.h"
#include "files/rdbms.h"
#include "foundation/install.h"
#include "foundation/iserrno.h"
#include "foundation/user.h"
#include "platform/db/db.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char ora_db_name[80];
char ora_rollback_seg[40];
int ora_logon_error;
void (*ora_schema_end)() = nullptr;

namespace {

struct cursor_slot {
    db_cursor cursor;
    std::string text;  // the statement last parsed on it
    bool in_use = false;
};

db_session session;
db_engine session_engine = db_engine::sqlite;
std::array<cursor_slot, ORA_CURSORS> slots;

void copy_name(char* to, size_t size, const std::string& from) {
    std::strncpy(to, from.c_str(), size - 1);
    to[size - 1] = '\0';
}

bool deadlock = false;  // the last failure was a deadlock (rdbms_take_deadlock)

int fail(int oracle_error) {
    deadlock = oracle_error == DBE_DEADLOCK;
    iserrno = ora_error_map(oracle_error);
    return -1;
}

cursor_slot* slot_of(int c) {
    if (c < 0 || c >= ORA_CURSORS || !slots[c].in_use) return nullptr;
    return &slots[c];
}

// Parses and executes a statement on a fresh cursor, ignoring failures.
void run_quietly(const char* statement) {
    int c = ora_cursor_open();
    if (c < 0) return;
    if (ora_parse(c, statement) == 0) slots[c].cursor.execute();
    ora_cursor_close(c, 1);
}

}  // namespace

std::string ora_logon_string(const char* connect, bool with_password) {
    ora_db_name[0] = '\0';
    if (connect && *connect) {
        const char* at = std::strchr(connect, '@');
        if (at) copy_name(ora_db_name, sizeof ora_db_name, at + 1);
        return connect;
    }
    const char* env = std::getenv("TVXDATABASE");
    std::string value = env ? env : "";
    if (!value.empty() && value[0] != '@' && value.find_first_of("/@") == std::string::npos) {
        value.resize(std::min<size_t>(value.size(), 99));  // a database name
        value.insert(0, 1, '@');
    }
    if (!value.empty() && value[0] != '@') {
        size_t at = value.find('@');
        if (at != std::string::npos) copy_name(ora_db_name, sizeof ora_db_name, value.substr(at + 1));
        size_t slash = value.find('/');
        if (slash != std::string::npos && slash + 1 < value.size() && value[slash + 1] != '@') {
            // the password stays in this process only
            std::string kept = value.substr(0, slash + 1);
            if (at != std::string::npos) kept += value.substr(at);
            setenv("TVXDATABASE", kept.c_str(), 1);
        }
        return value;
    }
    std::string user = "talvex_";
    user.append(srv_user_name());
    for (char& ch : user) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // (an engine that checks no password is given none: the derivation loads the crypto library
    // and reads the installation's secret for nothing)
    std::string connect_string = user + "/" + (with_password ? db_account_password(user.c_str()) : "");
    if (!value.empty()) {
        copy_name(ora_db_name, sizeof ora_db_name, value.substr(1));
        connect_string += value;
    }
    return connect_string;
}

// A database name that named no SQLite database made a new one: said once, on standard error and
// in the error log, so that a mistyped name is seen at once.
static void note_created_database(const std::string& path, const std::string& root) {
    if (path.empty()) return;
    std::string shown = path;
    if (shown.compare(0, root.size() + 1, root + "/") == 0) shown.erase(0, root.size() + 1);
    std::string name = path.substr(path.rfind('/') + 1);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".db") == 0) name.resize(name.size() - 3);
    std::fprintf(stderr, "database '%s' did not exist: created %s\n", name.c_str(), shown.c_str());
    for (const char* dir : {tvx_net_lib_dir(), tvx_lib_dir()}) {
        if (!*dir) continue;
        if (FILE* log = std::fopen((std::string(dir) + "error.log").c_str(), "a")) {
            std::fprintf(log, "database '%s' did not exist: created %s\n", name.c_str(), shown.c_str());
            std::fclose(log);
            break;
        }
    }
}

int ora_connect(const char* connect) {
    install_root_once();
    std::string root = tvx_root();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    db_options options = db_site_options(root);
    session_engine = options.engine;
    // the embedded engine has no accounts: only the server's log-on checks the password
    std::string cs = ora_logon_string(connect, options.engine == db_engine::postgres);
    const char* rbs = std::getenv("TVXRBS");
    copy_name(ora_rollback_seg, sizeof ora_rollback_seg, rbs ? rbs : "");
    if (int e = session.logon(cs, options)) {
        ora_logon_error = 0;
        ora_logon_error = ora_error_map(e);
        iserrno = ora_logon_error;
        return -1;
    }
    ora_logon_error = 0;
    note_created_database(session.created_database(), root);
    session.autocommit(true);
    run_quietly("alter session set optimizer_goal = choose");
    return 0;
}

void ora_disconnect() {
    for (auto& s : slots) s = cursor_slot{};
    session.logoff();
}

int ora_cursor_open() {
    for (int c = 0; c < ORA_CURSORS; ++c) {
        if (slots[c].in_use) continue;
        if (int e = session.open(slots[c].cursor)) return fail(e);
        slots[c].in_use = true;
        slots[c].text.clear();
        return c;
    }
    iserrno = ISE_TOO_MANY;
    return -1;
}

int ora_cursor_close(int c, int full) {
    cursor_slot* s = slot_of(c);
    if (!s) return 0;
    if (full) {
        s->cursor.close();
        s->text.clear();
        s->text.shrink_to_fit();
        s->in_use = false;
    } else {
        s->cursor.cancel();
    }
    return 0;
}

void ora_close_all() {
    for (int c = 0; c < ORA_CURSORS; ++c) ora_cursor_close(c, 1);
    if (ora_schema_end) ora_schema_end();
}

int ora_parse(int c, const char* statement) {
    cursor_slot* s = slot_of(c);
    if (!s) return fail(1001);
    s->text = statement;
    if (int e = s->cursor.parse(s->text)) return fail(e);
    return 0;
}

// The session's type of a value: an inverted date is bytes, never a date.
static int session_type(const ora_bind_desc& b) {
    return b.type == ORA_DATE && b.inverted ? int(DBT_RAW) : int(b.type);
}

int ora_bind(int c, const ora_bind_desc* in, int n_in, const ora_bind_desc* out, int n_out,
             int step) {
    cursor_slot* s = slot_of(c);
    if (!s) return fail(1001);
    for (int i = 0; i < n_in; ++i) {
        // the placeholder's name (":1", ":2" ...), made without a format call for every bind
        char name[16] = {':'};
        auto end = std::to_chars(name + 1, name + sizeof name, i + 1).ptr;
        if (int e = s->cursor.bind(std::string_view(name, static_cast<size_t>(end - name)), in[i].data,
                                   in[i].size, session_type(in[i]), step))
            return fail(e);
    }
    for (int i = 0; i < n_out; ++i)
        if (int e = s->cursor.define(i + 1, out[i].data, out[i].size, session_type(out[i]),
                                     out[i].indicator, step, step))
            return fail(e);
    return 0;
}

int ora_execute(int c, const ora_bind_desc*, int rows, int offset) {
    cursor_slot* s = slot_of(c);
    if (!s) return fail(1001);
    int e = rows > 0 ? s->cursor.execute_array(offset + rows, offset) : s->cursor.execute();
    return e ? fail(e) : 0;
}

int ora_exec_fetch(int c, const ora_bind_desc*, int, const ora_bind_desc*, int, int* out_rows,
                   int rows) {
    cursor_slot* s = slot_of(c);
    if (!s) return fail(1001);
    if (out_rows) *out_rows = 0;
    if (rows <= 0) {
        int e = s->cursor.execute();
        return e ? fail(e) : 0;
    }
    int e = s->cursor.exec_fetch(rows);
    if (e && e != DBE_NO_DATA) return fail(e);
    if (out_rows) *out_rows = static_cast<int>(s->cursor.rows_processed());
    return 0;
}

int ora_fetch(int c, const ora_bind_desc*, int* out_rows, int rows) {
    cursor_slot* s = slot_of(c);
    if (!s) return fail(1001);
    if (rows < 1) rows = 1;
    long before = s->cursor.rows_processed();
    int e = s->cursor.fetch(rows);
    long grown = s->cursor.rows_processed() - before;
    if (e && (e != DBE_NO_DATA || grown <= 0)) return fail(e);
    if (rows > 1) {
        if (grown <= 0) return fail(DBE_NO_DATA);
        if (out_rows) *out_rows = static_cast<int>(grown);
    } else if (out_rows) {
        *out_rows = 1;
    }
    return 0;
}

int ora_plan_direct(int c, std::vector<db_direct> plan) {
    cursor_slot* s = slot_of(c);
    if (!s) return fail(1001);
    if (int e = s->cursor.plan_direct(std::move(plan))) return fail(e);
    return 0;
}

bool ora_direct_capable(int c) {
    cursor_slot* s = slot_of(c);
    return s && s->cursor.direct_capable();
}

int ora_fetch_direct(int c, unsigned char* buf, bool* done) {
    *done = false;
    cursor_slot* s = slot_of(c);
    if (!s) return fail(1001);
    if (int e = s->cursor.fetch_direct(buf, *done)) return fail(e);
    return 0;
}

db_engine ora_engine() { return session_engine; }

db_cursor* ora_engine_cursor(int c) {
    cursor_slot* s = slot_of(c);
    return s ? &s->cursor : nullptr;
}

void ora_complete_row(int c) {
    if (cursor_slot* s = slot_of(c)) s->cursor.complete_row();
}

long ora_rows_processed(int c) {
    cursor_slot* s = slot_of(c);
    return s ? s->cursor.rows_processed() : 0;
}

int ora_run(int c, const char* statement, const ora_bind_desc* in, int n_in,
            const ora_bind_desc* out, int n_out) {
    if (ora_parse(c, statement) || ora_bind(c, in, n_in, out, n_out, 0)) return -1;
    return ora_execute(c, nullptr, 0, 0);
}

int ora_begin() {
    if (int e = session.autocommit(false)) return fail(e);
    ora_set_rollback_segment();
    return 0;
}

int ora_commit() {
    int e = session.commit();
    session.autocommit(true);
    return e ? fail(e) : 0;
}

int ora_rollback() {
    int e = session.rollback();
    session.autocommit(true);
    return e ? fail(e) : 0;
}

void ora_set_rollback_segment() {
    if (!ora_rollback_seg[0]) return;
    std::string sql = std::string("set transaction use rollback segment ") + ora_rollback_seg;
    run_quietly(sql.c_str());
}

int ora_error_map(int e) {
    if (ora_logon_error != 0 && ora_logon_error != -1) return ora_logon_error;
    switch (e) {
    case 1:
    case 1452: return ISE_DUPLICATE;
    case 4:
    case 1403: return ISE_NO_RECORD;
    case 54:
    case 60: return ISE_LOCKED;  // a deadlock is the lock error, never waited for again
    case 942: return 2;
    case 1000: return ISE_TOO_MANY;
    case 1002: return ISE_END;
    default: return e >= 1 && e <= 199 ? -e : e;
    }
}

int ora_error_text(int e, char* buf, int size) {
    if (size <= 0) return 0;
    std::string t = db_error_text(e);
    // an error the Oracle numbers have no place for carries the database's own text
    if (e == DBE_OTHER && !session.message().empty()) {
        char head[16];
        std::snprintf(head, sizeof head, "ORA-%05d: ", e);
        t = head + session.message();
        for (char& c : t)
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    std::strncpy(buf, t.c_str(), size - 1);
    buf[size - 1] = '\0';
    return static_cast<int>(std::strlen(buf));
}

bool rdbms_take_deadlock() {
    bool d = deadlock;
    deadlock = false;
    return d;
}
