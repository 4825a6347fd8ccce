// Values between the embedded engine and SQLite: errors, columns read, row ids and bound
// parameters.
#include "platform/db/sqlite_values.h"

#include <cstdlib>
#include <string>

#include "platform/db/sqlite_calls.h"
#include "platform/db/varnum.h"

int map_error(sqlite3* db, int rc, const db_prepared& p) {
    int ext = sqlite3_extended_errcode(db);
    const char* m = sqlite3_errmsg(db);
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return DBE_BUSY;
    case SQLITE_CONSTRAINT:
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
            return p.unique_index ? DBE_UNIQUE_INDEX : DBE_UNIQUE;
        if (ext == SQLITE_CONSTRAINT_NOTNULL) return DBE_NOT_NULL;
        return DBE_OTHER;
    case SQLITE_ABORT: return DBE_FETCH_SEQUENCE;
    case SQLITE_CANTOPEN: return DBE_NO_SERVER;
    case SQLITE_INTERRUPT: return DBE_CANCELLED;
    case SQLITE_TOOBIG:
    case SQLITE_RANGE: return DBE_TOO_LARGE;
    case SQLITE_ERROR:
        if (std::strncmp(m, "no such table", 13) == 0) return DBE_NO_TABLE;
        if (std::strncmp(m, "no such column", 14) == 0) return DBE_BAD_COLUMN;
        if (std::strstr(m, "duplicate column name")) return DBE_NAME_USED;
        if (std::strstr(m, "already exists")) return DBE_NAME_USED;
        if (std::strstr(m, "syntax error") || std::strstr(m, "incomplete input"))
            return DBE_SYNTAX;
        return DBE_OTHER;
    default: return DBE_OTHER;
    }
}

// Column i of the current row into v, reusing v's text buffer.
void column_value(sqlite3_stmt* st, int i, db_value& v) {
    sqlite3_value* c = sqlite3_column_value(st, i);
    switch (sqlite3_value_type(c)) {
    case SQLITE_INTEGER:
        v.kind = db_value::integer;
        v.i = sqlite3_value_int64(c);
        break;
    case SQLITE_FLOAT:
        v.kind = db_value::real;
        v.d = sqlite3_value_double(c);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        v.kind = sqlite3_value_type(c) == SQLITE_TEXT ? db_value::text : db_value::bytes;
        const void* b = sqlite3_value_blob(c);
        v.s.assign(static_cast<const char*>(b), sqlite3_value_bytes(c));
        break;
    }
    default: v.kind = db_value::null; break;
    }
}

// A row id as SQLite's printf('%018d', id) gives it: at least 18 characters, zero-padded after
// any sign, printed backwards from end; the start of the text. Printing here instead of in the
// statement saves SQLite a call per row.
char* rowid_text(int64_t id, char* end) {
    char* p = end;
    uint64_t m = id < 0 ? 0 - static_cast<uint64_t>(id) : static_cast<uint64_t>(id);
    do {
        *--p = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    int width = id < 0 ? 17 : 18;
    while (end - p < width) *--p = '0';
    if (id < 0) *--p = '-';
    return p;
}

void rowid_value(int64_t id, db_value& v) {
    char b[24];
    char* p = rowid_text(id, b + sizeof b);
    v.kind = db_value::text;
    v.s.assign(p, b + sizeof b);
}

// The most bytes the VARNUM of an integer takes: the length and exponent bytes, one byte per
// base-100 digit and a negative number's terminator.
int varnum_int_bound(int64_t v) {
    uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    int n = 1;
    for (uint64_t limit = 100; n < 10 && u >= limit; limit *= 100) ++n;
    return 2 + n + (v < 0 ? 1 : 0);
}


namespace {

// A number's decimal text: an integer of at most 18 characters binds as one, else as a double.
int bind_number_text(sqlite3_stmt* st, int k, const std::string& s) {
    if (s.find('.') == std::string::npos && s.size() <= 18)
        return sqlite3_bind_int64(st, k, std::strtoll(s.c_str(), nullptr, 10));
    return sqlite3_bind_double(st, k, std::strtod(s.c_str(), nullptr));
}

// A VARNUM binds as its decimal text would, computed from its digits where that is exact.
int bind_varnum(sqlite3_stmt* st, int k, const unsigned char* vn) {
    uint64_t m;
    int e;
    bool neg;
    if (varnum_split(vn, m, e, neg) && !(neg && m == 0)) {
        if (m == 0) return sqlite3_bind_int64(st, k, 0);
        if (e >= 0 && decimal_digits(m) + e + (neg ? 1 : 0) <= 18) {
            int64_t x = static_cast<int64_t>(m);
            for (int i = 0; i < e; ++i) x *= 10;
            return sqlite3_bind_int64(st, k, neg ? -x : x);
        }
        double d;
        if (varnum_to_double(vn, d)) return sqlite3_bind_double(st, k, d);
    }
    return bind_number_text(st, k, varnum_to_decimal(vn));
}

}  // namespace

int bind_value(sqlite3_stmt* st, int k, const db_value& v) {
    switch (v.kind) {
    case db_value::integer: return sqlite3_bind_int64(st, k, v.i);
    case db_value::real: return sqlite3_bind_double(st, k, v.d);
    case db_value::number: return bind_number_text(st, k, v.s);
    case db_value::varnum: return bind_varnum(st, k, v.vn);
    case db_value::text:
        return sqlite3_bind_text(st, k, v.s.data(), static_cast<int>(v.s.size()),
                                 SQLITE_TRANSIENT);
    case db_value::bytes:
        return sqlite3_bind_blob(st, k, v.s.data(), static_cast<int>(v.s.size()),
                                 SQLITE_TRANSIENT);
    default: return sqlite3_bind_null(st, k);
    }
}
