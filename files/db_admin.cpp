// Accounts, passwords, schema roles and raw statements on the process's database session.
#include "files/db_admin.h"

#include "files/db_password.h"
#include "files/ora_session.h"
#include "files/rdbms.h"
#include "files/rdbms_slot.h"
#include "files/sql_build.h"
#include "foundation/iserrno.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Oracle's numbers for a user that does not exist and a role that was not granted. Dropping and
// revoking turn them into success where the wanted state already holds.
constexpr int USER_MISSING = 1918, ROLE_NOT_GRANTED = 1951;
constexpr int FIRST_CAPACITY = 4136;  // the statement buffer before it first grows

// A positive length is an upper bound, so the text needs no NUL within it; an earlier NUL still
// ends it. Null gives an empty string.
std::string text_of(const char* text, int length) {
    if (!text) return "";
    size_t n = length > 0 ? strnlen(text, size_t(length)) : std::strlen(text);
    return std::string(text, n);
}

std::string after_last_separator(const std::string& s) {
    size_t at = s.find_last_of("/\\:");
    return at == std::string::npos ? s : s.substr(at + 1);
}

void drop_trailing_blanks(std::string& s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
}

// Letters, digits, '_', '$' and '#' only: nothing else may reach a statement as a name.
bool identifier(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_' && c != '$' && c != '#') return false;
    return true;
}

// The account name of an operation, or "" when it is refused.
std::string account_name(const char* text, int length, int prefix) {
    // For prefix 0, "/data/SALES  " gives "sales"; for prefix 1, "CLERK" gives "talvex_clerk". A
    // user's text is not cut at separators, so one containing '/' fails the identifier test. The
    // limit of 64 applies before the prefix is added, so a user account name can reach 71
    // characters. Blanks are dropped after the cut, which may itself expose some.
    std::string s = text_of(text, length);
    if (prefix != 1) s = after_last_separator(s);
    if (s.size() > 64) s.resize(64);
    drop_trailing_blanks(s);
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (prefix == 1) s = "talvex_" + s;
    return identifier(s) ? s : "";
}

// The database error of the failed call, or -1 when none was recorded.
int db_error() { return iserrno ? iserrno : -1; }

// Runs the statement in the buffer on the cursor: 0 or the error.
int run(int cursor) {
    // Cleared first, so that an error left by an earlier call is not reported as this statement's.
    iserrno = 0;
    return sql_execute(cursor) == 0 ? 0 : db_error();
}

int run_text(int cursor, const std::string& text) {
    sql_start();
    if (sql_append(text.c_str()) != 0) return db_error();
    return run(cursor);
}

// Runs one statement on a cursor of its own: 0, the error, or 104 without a cursor.
int run_once(const std::string& text) {
    int c = rdbms_oneoff_cursor();
    if (c < 0) return ISE_TOO_MANY;
    // The result is kept before the cursor is closed, so closing cannot change what the caller
    // gets.
    int r = run_text(c, text);
    ora_cursor_close(c, 1);
    return r;
}

// The statements of account administration carry passwords: the buffer is wiped after them.
struct statement_done {
    // Declared first in each public function, so the wipe runs on every return, including refusals
    // and failed connections.
    ~statement_done() { sql_wipe(); }
};

int connect_error() { return ora_logon_error ? ora_logon_error : db_error(); }

// Only a failure up to and including "create user" is reported. The results of the later
// tablespace, grant and role statements are not passed on, so 0 means that the account was
// created, not that each of those succeeded.
int create_account(const std::string& name, bool user) {
    std::string password = db_account_password(name.c_str());
    if (password.empty()) return -1;
    int c = rdbms_oneoff_cursor();
    if (c < 0) return ISE_TOO_MANY;
    int r = run_text(c, "create user " + name + " identified by " + password);
    if (r != 0) {
        ora_cursor_close(c, 1);
        return r;
    }
    const char* own = user ? "users" : "user_data";
    const char* other = user ? "user_data" : "users";
    const char* temp_own = user ? "temp" : "temporary_data";
    const char* temp_other = user ? "temporary_data" : "temp";
    // Tries the first tablespace name and falls back to the second if the database refuses it. A
    // user's default is tried as "users", then "user_data"; a schema owner's the other way round.
    auto space = [&](const char* kind, const char* a, const char* b) {
        std::string head = "alter user " + name + " " + kind + " tablespace ";
        if (run_text(c, head + a + " quota unlimited on " + a) != 0)
            run_text(c, head + b + " quota unlimited on " + b);
    };
    space("default", own, other);
    space("temporary", temp_own, temp_other);
    if (user) {
        run_text(c, "grant talvex_role to " + name);
    } else {
        run_text(c, "grant connect, resource to " + name);
        // db_grant_role builds the same "<schema>_role" name, so the two must change together.
        run_text(c, "create role " + name + "_role not identified");
    }
    ora_cursor_close(c, 1);
    return 0;
}

}  // namespace

int db_create_user(const char* text, int length, int prefix) {
    statement_done done;
    // The session is needed before anything else, so a connection error takes precedence over a
    // bad name.
    if (rdbms_connect_pending()) return connect_error();
    std::string name = account_name(text, length, prefix);
    if (name.empty()) return ISE_BAD_ARG;
    return create_account(name, prefix == 1);
}

int db_set_password(const char* text, int length, int prefix) {
    statement_done done;
    if (rdbms_connect_pending()) return connect_error();
    std::string name = account_name(text, length, prefix);
    if (name.empty()) return ISE_BAD_ARG;
    std::string password = db_account_password(name.c_str());
    if (password.empty()) return -1;
    return run_once("alter user " + name + " identified by " + password);
}

int db_drop_user(const char* text, int length, int prefix) {
    statement_done done;
    if (rdbms_connect_pending()) return connect_error();
    std::string name = account_name(text, length, prefix);
    if (name.empty()) return ISE_BAD_ARG;
    int r = run_once("drop user " + name);
    // Only a user account may be missing without an error; for a schema owner the 1918 is
    // returned.
    return r == USER_MISSING && prefix == 1 ? 0 : r;
}

int db_grant_role(const char* schema, int schema_length, const char* user, int user_length,
                  int grant) {
    statement_done done;
    if (rdbms_connect_pending()) return connect_error();
    std::string s = after_last_separator(text_of(schema, schema_length));
    if (s.size() > 99) s.resize(99);
    drop_trailing_blanks(s);
    std::string u = text_of(user, user_length);
    if (u.size() > 64) u.resize(64);
    drop_trailing_blanks(u);
    // Both names are tested before "talvex_" is added, so an empty user name is refused. Schema
    // "/data/sales" and user "clerk" give "grant sales_role to talvex_clerk". Unlike account_name,
    // nothing here changes the case.
    if (!identifier(s) || !identifier(u)) return ISE_BAD_ARG;
    u = "talvex_" + u;
    if (grant) return run_once("grant " + s + "_role to " + u);
    int r = run_once("revoke " + s + "_role from " + u);
    return r == ROLE_NOT_GRANTED ? 0 : r;
}

int sql_exec_text(const char* text, int length) {
    statement_done done;
    if (rdbms_connect_pending()) return connect_error();
    std::string s = text_of(text, length);
    drop_trailing_blanks(s);
    int capacity = sql_capacity() > 0 ? sql_capacity() : FIRST_CAPACITY;
    // A text that exactly fills the buffer is refused too: with a capacity of 4136 the longest
    // accepted has 4135 characters.
    if (int(s.size()) >= capacity) return -1;
    return run_once(s);
}
