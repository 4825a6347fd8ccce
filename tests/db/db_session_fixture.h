// A session on a fresh database of the engine the test's parameter names: a SQLite file in the
// test's folder, or a database made anew on the private PostgreSQL server.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/db/db.h"
#include "platform/db/engine.h"
#include "tests/support/pg_server.h"
#include "tests/support/support.h"

// Parses and executes the statement on a cursor of the session: the execute's result.
inline int run_sql(db_session& on, const std::string& sql) {
    db_cursor c;
    EXPECT_EQ(on.open(c), 0);
    c.parse(sql);
    return c.execute();
}

// Opens the cursor on the session and parses the statement on it; false when it did not open.
inline bool open_parsed(db_session& on, db_cursor& c, const std::string& sql) {
    if (on.open(c) != 0) return false;
    c.parse(sql);
    return true;
}

class db_session_test : public ::testing::TestWithParam<db_engine> {
protected:
    explicit db_session_test(std::string database) : database_(std::move(database)) {}

    temp_dir dir;
    db_options opts;
    db_session s;
    pg_server* server = nullptr;

    bool pg() const { return GetParam() == db_engine::postgres; }
    std::string connect() const { return (pg() ? "postgres/secret@" : "@") + database_; }

    void SetUp() override {
        opts.engine = GetParam();
        opts.data_dir = dir.str() + "/data";
        if (pg()) {
            server = fresh_pg_database(database_);
            ASSERT_NE(server, nullptr) << "the PostgreSQL test database could not be made";
        }
        ASSERT_EQ(s.logon(connect(), opts), 0) << s.message();
    }

    int run(db_session& on, const std::string& sql) { return run_sql(on, sql); }
    int run(const std::string& sql) { return run_sql(s, sql); }

private:
    std::string database_;
};

// The suite run on both engines, each case named after its engine.
#define DB_ENGINE_SUITE(suite)                                                                     \
    INSTANTIATE_TEST_SUITE_P(engines, suite, ::testing::Values(db_engine::sqlite, db_engine::postgres), \
                             [](const auto& info) { return info.param == db_engine::sqlite ? "sqlite" : "postgres"; })
