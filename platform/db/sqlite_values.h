// Values between the embedded engine and SQLite: errors, columns read, row ids and bound
// parameters (sqlite_values.cpp).
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/db/engine.h"
#include "platform/db/sqlite_api.h"

// The DBE_* code of a failed SQLite call (rc) of the prepared statement.
int map_error(sqlite3* db, int rc, const db_prepared& p);
// Column i of the current row into v, reusing v's text buffer.
void column_value(sqlite3_stmt* st, int i, db_value& v);
// A row id as SQLite's printf('%018d', id) gives it, printed backwards from end: its start.
char* rowid_text(int64_t id, char* end);
// A row id as an 18-character text value.
void rowid_value(int64_t id, db_value& v);
// The most bytes the VARNUM of an integer takes.
int varnum_int_bound(int64_t v);
// Binds parameter k of the statement to v.
int bind_value(sqlite3_stmt* st, int k, const db_value& v);

// The 8 digits of v (below 10^8) as text, the first in the lowest byte: both halves of 4
// digits split at once into pairs, and the pairs into digits (each quotient by multiplying).
inline uint64_t digits_8(uint32_t v) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    uint64_t x = (v / 10000) | (static_cast<uint64_t>(v % 10000) << 32);
    uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007FULL;
    x = (x << 16) - hundreds * ((100 << 16) - 1);
    uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000FULL;
    x = (x << 8) - tens * ((10 << 8) - 1);
    return x | 0x3030303030303030ULL;
}

// A row id of 0 to 10^18 - 1 as 18 digits, zero-padded, at out (the common case of a row id
// read into text): false for any other value.
inline bool row_id_18(int64_t id, unsigned char* out) {
    if (id < 0 || id >= 1000000000000000000LL) return false;
    uint64_t m = static_cast<uint64_t>(id);
    uint64_t high = 0x3030303030303030ULL, low;
    unsigned char top[2] = {'0', '0'};
    if (m < 100000000) {
        low = digits_8(static_cast<uint32_t>(m));
    } else {
        uint64_t upper = m / 100000000;
        low = digits_8(static_cast<uint32_t>(m % 100000000));
        high = digits_8(static_cast<uint32_t>(upper % 100000000));
        top[0] = static_cast<unsigned char>('0' + upper / 1000000000);
        top[1] = static_cast<unsigned char>('0' + upper / 100000000 % 10);
    }
    std::memcpy(out, top, 2);
    std::memcpy(out + 2, &high, 8);
    std::memcpy(out + 10, &low, 8);
    return true;
}
