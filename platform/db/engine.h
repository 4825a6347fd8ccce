// What the cursors need of an engine: values, statements rewritten for it, results.
#pragma once

#include "platform/db/db.h"

#include <cstdint>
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
    std::string changes_table;        // a table whose columns the statement changes
};

// The rows of an executed query.
struct db_result {
    virtual ~db_result() = default;
    virtual int next(db_row& row) = 0;  // 0 with a row, DBE_NO_DATA at the end, else an error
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
};

std::shared_ptr<db_conn> sqlite_logon(const std::string& database, const db_options& o, int& err,
                                      std::string& message);
std::shared_ptr<db_conn> postgres_logon(const std::string& user, const std::string& password,
                                        const std::string& database, int& err,
                                        std::string& message);

// Plain decimal text of a double ("12.35", never an exponent).
std::string db_real_text(double d);
