// What the cursors need of an engine: values, statements rewritten for it, results.
#pragma once

#include "platform/db/db.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct db_value {
    enum kind_t { null, integer, real, number, text, bytes, varnum } kind = null;
    int64_t i = 0;
    double d = 0;
    std::string s;  // number: plain decimal text; text and bytes: the bytes
    unsigned char vn[22] = {};  // varnum: a bound VARNUM, length byte first
};
using db_row = std::vector<db_value>;

// An integer into an integer define of 2, 4 or 8 bytes (any other size holds 4), cut to its width.
inline void db_store_integer(void* p, int size, int64_t x) {
    if (size == 2) {
        int16_t y = static_cast<int16_t>(x);
        std::memcpy(p, &y, 2);
    } else if (size == 8) {
        std::memcpy(p, &x, 8);
    } else {
        int32_t y = static_cast<int32_t>(x);
        std::memcpy(p, &y, 4);
    }
}

// A system statement as its engine runs it.
struct db_prepared {
    std::vector<std::string> texts;   // run in order; the last one is the statement itself
    std::vector<std::string> params;  // placeholder names, first appearance first
    bool query = false;               // gives rows
    bool noop = false;                // a session statement with no meaning for the engine
    bool nowait = false;              // answer busy at once instead of waiting
    bool lock = false;                // a table or row lock
    bool unique_index = false;        // create unique index (duplicates answer 1452)
    bool account = false;             // an account or role statement (a missing one answers 1918)
    bool several = false;             // the text holds more than one statement: refused whole
    std::string changes_table;        // a table whose columns the statement changes
    // Output columns that are row ids selected as plain integers: the engine gives each as
    // text of at least 18 characters, zero-padded after any sign.
    std::vector<bool> rowid_columns;
};

// A defined output column: values at addr + row * step, indicators at ind + row * ind_step.
struct db_define {
    unsigned char* addr = nullptr;
    int size = 0, type = 0, step = 0, ind_step = 0;
    int16_t* ind = nullptr;
    int pos = 0;  // the column, from 1

    // Row r's place and indicator (null when the define has none).
    unsigned char* at(int r) const { return addr + static_cast<long>(r) * step; }
    int16_t* indicator(int r) const {
        return ind ? reinterpret_cast<int16_t*>(reinterpret_cast<unsigned char*>(ind) + static_cast<long>(r) * ind_step)
                   : nullptr;
    }
};

// Writes v into define d at row r: 0 or the error.
int db_value_out(const db_define& d, int r, const db_value& v);
// Text or bytes into a fixed-length text define (blank-padded) or a VARCHAR define at p, as
// db_value_out writes them, with the indicator.
void db_text_out(const db_define& d, unsigned char* p, int16_t* ind, const void* data, size_t len);

// The rows of an executed query.
struct db_result {
    virtual ~db_result() = default;
    virtual int next(db_row& row) = 0;  // 0 with a row, DBE_NO_DATA at the end, else an error
    // The next row written straight into the defines at row r, as next and db_value_out
    // would write it: 0, DBE_NO_DATA, 1007 for a column the row does not have, or the error.
    // Results without a faster way go through next.
    virtual int next_into(const std::vector<db_define>& defs, int r, db_row& scratch) {
        if (int e = next(scratch)) return e;
        for (auto& d : defs) {
            if (d.pos < 1 || d.pos > static_cast<int>(scratch.size())) return 1007;
            if (int e = db_value_out(d, r, scratch[d.pos - 1])) return e;
        }
        return 0;
    }
    // The next row as next_into writes it, but with the plan's columns straight into buf and
    // the defines left for complete(): done set when that was so (see db_cursor::fetch_direct).
    // Results without such a way answer through next_into, with done clear.
    virtual int next_direct(const std::vector<db_define>& defs, const std::vector<db_direct>&,
                            unsigned char*, db_row& scratch, bool& done) {
        done = false;
        return next_into(defs, 0, scratch);
    }
    // Writes the defines next_direct left unwritten (nothing when none are); forget drops
    // them (the defines were replaced).
    virtual void complete() {}
    virtual void forget() {}
};

// One log-on to an engine.
struct db_conn {
    virtual ~db_conn() = default;
    virtual db_prepared prepare(std::string_view sql) = 0;
    // Runs p with values in the order of p.params. A query leaves its rows in result; other
    // statements their count of changed rows in changes.
    virtual int run(const db_prepared& p, const std::vector<db_value>& values,
                    std::unique_ptr<db_result>& result, long& changes) = 0;
    virtual int set_autocommit(bool on) = 0;
    virtual int commit() = 0;
    virtual int rollback() = 0;
    std::string message;  // engine text of the last error
    // Whether its results read rows straight into a buffer (db_result::next_direct).
    virtual bool direct_results() const { return false; }
    // Rows the caller fetches right after the next run (0: none or not known), so that an
    // engine may bring them with the execute.
    int fetch_hint = 0;
    // The database file this log-on made because none existed (SQLite), else empty.
    std::string created_path;
};

std::shared_ptr<db_conn> sqlite_logon(const std::string& database, const db_options& o, int& err,
                                      std::string& message);
std::shared_ptr<db_conn> postgres_logon(const std::string& user, const std::string& password,
                                        const std::string& database, int& err,
                                        std::string& message);

// Dates travel to the engines as their own date values: the 7-byte form (DBT_DATE) as the text
// "YYYY-MM-DD HH:MM:SS", a time without a date (month and day 0) as "0000-00-00 HH:MM:SS".
// Bytes that are no date (an inverted descending-key value, a text held in a date) have no text.
bool db_date_text(const unsigned char* date7, std::string& text);
// The 7-byte form of such a text; false for any other text.
bool db_date_bytes(const std::string& text, unsigned char* date7);

// Plain decimal text of a double ("12.35", never an exponent).
std::string db_real_text(double d);
