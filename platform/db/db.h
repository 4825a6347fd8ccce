// Database sessions and cursors in the shape of the Oracle call interface, over SQLite
// (embedded, the default) or PostgreSQL (libpq). Statements are given in the system's own SQL
// texts; each engine rewrites them for itself. Every failing call answers an Oracle error
// number (1403 = no data); 0 is success.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// External data types of bound and defined values.
enum : int {
    DBT_TEXT = 1,      // fixed-length text, blank-padded on output
    DBT_INTEGER = 3,   // 2- or 4-byte integer, processor order
    DBT_VARNUM = 6,    // length byte, then an Oracle NUMBER (exponent byte, base-100 mantissa)
    DBT_VARCHAR = 9,   // 2-byte length (processor order), then the text
    DBT_DATE = 12,     // 7 bytes: century+100, year+100, month, day, hour+1, minute+1, second+1
    DBT_RAW = 23,      // bytes as they are (inverted key values), stored and compared bytewise
    DBT_NUMBER = 100,  // a number in its parts, or its VARNUM (varnum.h: the number form)
};

// Oracle error numbers the sessions answer.
enum : int {
    DBE_UNIQUE = 1,             // unique constraint violated
    DBE_BUSY = 54,              // resource busy (nowait)
    DBE_NO_TABLE = 942,         // table or view does not exist
    DBE_NAME_USED = 955,        // name is already used by an existing object
    DBE_SYNTAX = 900,           // invalid SQL statement
    DBE_BAD_COLUMN = 904,       // invalid identifier
    DBE_NOT_BOUND = 1008,       // not all variables bound
    DBE_CANCELLED = 1013,       // user requested cancel
    DBE_FETCH_SEQUENCE = 1002,  // fetch out of sequence
    DBE_NOT_LOGGED_ON = 1012,   // not logged on
    DBE_LOGON_DENIED = 1017,    // invalid username/password
    DBE_NOT_NULL = 1400,        // cannot insert null
    DBE_NO_DATA = 1403,         // no data found
    DBE_TOO_LARGE = 1438,       // value larger than the column allows
    DBE_UNIQUE_INDEX = 1452,    // cannot create unique index: duplicate keys
    DBE_BAD_NUMBER = 1722,      // invalid number
    DBE_DEADLOCK = 60,          // deadlock detected
    DBE_NO_PRIVILEGE = 1031,    // insufficient privileges
    DBE_NO_USER = 1918,         // user does not exist
    DBE_ROLE_NOT_GRANTED = 1951,  // role not granted
    DBE_LOST = 3113,            // connection to the server lost
    DBE_NO_SERVER = 12541,      // no server listening / database not reachable
    DBE_OTHER = 20000,          // any other engine error (its text is the engine's message)
};

enum class db_engine { sqlite, postgres };

// Where sessions go: the engine (site setting TVXDBENGINE: "sqlite", the default, or
// "postgres"), the folder that holds one SQLite file per database name, and the SQLite database
// used when a connect string names none (PostgreSQL then takes libpq's default: PGDATABASE, else
// the user name; its server comes from PGHOST and PGPORT).
struct db_options {
    db_engine engine = db_engine::sqlite;
    std::string data_dir;
    std::string default_database = "talvex";
};

// The options of an installation: engine from TVXDBENGINE, SQLite files in root/data.
db_options db_site_options(const std::string& install_root);

struct db_conn;
struct db_cursor_state;

// A column of a fetched row written straight into a caller's buffer, in the form the caller
// would otherwise make from the column's define (see db_cursor::fetch_direct).
enum : int {
    DBD_TEXT = 1,    // text or bytes: the first size bytes, trailing trim bytes dropped, then pad
    DBD_SCALED = 2,  // number, for a DBT_NUMBER define: the parts +-m x 10^k it would hold, as
                     // m x 10^(k + scale) in a big-endian integer of size bytes (two's
                     // complement when signed and negative, else the magnitude), where
                     // 0 <= k + scale <= 15 and m is below 2^50 / 10^(k + scale)
    DBD_INTEGER = 3, // integer, for a DBT_INTEGER define: below 10^digits in magnitude (and not
                     // negative unless signed), as a big-endian integer of size bytes
    DBD_PARTS = 4,   // number, for a DBT_VARNUM define: the parts +-m x 10^k of the VARNUM it
                     // would hold (m may end in zeros; a real is tried at scale decimals first
                     // when scale is from 0 to 15) handed to parts_out with form, which writes
                     // the value at its place or answers false (the define's way)
};
struct db_direct {
    int pos = 0;     // the output column, from 1
    int offset = 0;  // where its value goes in the buffer
    int kind = 0;    // DBD_*
    int size = 0;    // bytes it takes there
    int scale = 0;   // DBD_SCALED, DBD_PARTS: decimal places
    int digits = 0;  // DBD_INTEGER: the bound's digits
    bool is_signed = false;
    unsigned char trim = ' ', pad = ' ';  // DBD_TEXT
    // DBD_PARTS: the writer of the caller's form of a number, and that form
    bool (*parts_out)(uint64_t m, int k, bool negative, uint16_t form, void* at) = nullptr;
    uint16_t form = 0;
};

class db_cursor;

// One log-on. Move-only; logs off when it goes.
class db_session {
public:
    db_session() = default;
    ~db_session();
    db_session(db_session&&) noexcept;
    db_session& operator=(db_session&&) noexcept;
    db_session(const db_session&) = delete;
    db_session& operator=(const db_session&) = delete;

    // Logs on with "user/password@database" (every part optional); 0 or the error.
    int logon(std::string_view connect, const db_options& options);
    void logoff();
    bool connected() const { return conn_ != nullptr; }

    int autocommit(bool on);  // on: every statement commits by itself
    int commit();
    int rollback();
    int error() const { return error_; }  // error of the last session call
    std::string message() const;           // engine text of the last error of this session
    // The database file that the log-on made because the name named none (SQLite), else empty.
    std::string created_database() const;

    // Opens a cursor on the session; 0 or the error.
    int open(db_cursor& cursor);

private:
    std::shared_ptr<db_conn> conn_;
    int error_ = 0;
    std::string last_logon_message_;
};

// A cursor: parse (deferred to execute), binds by name, defines by position, execute, fetch.
// Move-only; closes when it goes. Values are read from bound addresses when a statement
// executes and written to defined addresses when rows are fetched.
class db_cursor {
public:
    db_cursor();
    ~db_cursor();
    db_cursor(db_cursor&&) noexcept;
    db_cursor& operator=(db_cursor&&) noexcept;
    db_cursor(const db_cursor&) = delete;
    db_cursor& operator=(const db_cursor&) = delete;

    bool is_open() const;
    void close();
    int cancel();  // ends the active query; the parse stays for the next execute

    int parse(std::string_view statement);  // replaces binds and defines of an earlier parse
    // Binds placeholder name (":1") to values at addr + row * step.
    int bind(std::string_view name, const void* addr, int size, int type, int step);
    // Defines output column pos (from 1): values at addr + row * step, indicators (-1 null,
    // 0 value, else the value's full length when it was cut) at ind + row * ind_step.
    int define(int pos, void* addr, int size, int type, int16_t* ind, int step, int ind_step);

    int execute();                              // once (a query is executed, not fetched)
    int execute_array(int iterations, int offset);  // rows offset .. iterations - 1
    int exec_fetch(int rows);                   // execute and fetch up to rows rows
    int fetch(int rows);                        // the next rows rows; 1403 at the end

    long rows_processed() const;  // rows fetched since execute, or rows changed

    // Fetching one row straight into a caller's buffer: plan names, for every output column
    // but row ids, where and in which form its value goes (kept until the next parse). Each
    // fetch_direct fetches one row as fetch(1) does, except that with done set the planned
    // columns went into buf and the defines of row 0 are written only when complete_row()
    // asks or before the query's rows are set aside; with done clear the defines hold the row
    // (a null, or a value the plan's form does not take as the define would) and buf may hold
    // some of it. Answers as fetch does; false from direct_capable() when the session's
    // engine has no such way (fetch_direct then always answers with done clear).
    int plan_direct(std::vector<db_direct> plan);
    bool direct_capable() const;
    int fetch_direct(unsigned char* buf, bool& done);
    void complete_row();  // writes the defines of a row fetch_direct left unwritten
    int rc() const;               // result of the last call

private:
    friend class db_session;
    std::unique_ptr<db_cursor_state> st_;
};

// Text of an Oracle error number ("ORA-00942: table or view does not exist").
std::string db_error_text(int number);
