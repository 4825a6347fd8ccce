// What the raw SQLite sides of the benchmarks share: the tables a driver made, and a statement
// prepared or the benchmark skipped with the reason.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

// The names of the database's tables.
inline std::vector<std::string> sqlite_table_names(sqlite3* db) {
    std::vector<std::string> out;
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table'", -1, &names, nullptr);
    while (sqlite3_step(names) == SQLITE_ROW) out.push_back(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
    sqlite3_finalize(names);
    return out;
}

// The statement sql prepared on db; when it does not prepare, the benchmark is skipped with the
// error, then `context`, then the database's schema, db is closed, and the answer is null.
inline sqlite3_stmt* prepare_or_skip(benchmark::State& state, sqlite3* db, const std::string& sql,
                                     const std::string& context) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) return st;
    std::string schema;
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(db, "select sql from sqlite_master", -1, &names, nullptr);
    while (sqlite3_step(names) == SQLITE_ROW)
        if (sqlite3_column_text(names, 0)) schema += reinterpret_cast<const char*>(sqlite3_column_text(names, 0));
    sqlite3_finalize(names);
    state.SkipWithError((std::string(sqlite3_errmsg(db)) + context + " in " + schema).c_str());
    sqlite3_close(db);
    return nullptr;
}
