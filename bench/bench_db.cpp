// Keyed reads of 20 rows per position on a table of 10000 rows: the database stand-in on a
// SQLite file (statement rewriting, VARNUM and VARCHAR conversion, array defines) against the
// raw SQLite C API running the same query on the same rows; and the stand-in on a private
// PostgreSQL server on loopback (server-side cursor per read).
#include "platform/db/db.h"
#include "platform/db/varnum.h"
#include "tests/support/pg_server.h"
#include "tests/support/support.h"

#include <benchmark/benchmark.h>

#include "bench/bench_install.h"
#include <sqlite3.h>

#include <cstring>
#include <string>

namespace {

constexpr int table_rows = 10000;
constexpr int per_read = 20;

// An early return from the constructor leaves the session without a logon, which a benchmark
// detects through connected(). The directory is declared before the session and so is destroyed
// after it.
struct fixture {
    temp_dir dir;
    db_options o;
    db_session s;
    explicit fixture(bool postgres = false) {
        o.data_dir = dir.str();
        std::string connect = "@bench";
        if (postgres) {
            pg_server* server = shared_pg_server();
            if (!server) return;
            server->export_env();
            server->sql("create database bench");
            o.engine = db_engine::postgres;
            connect = "postgres/x@bench";
        }
        if (s.logon(connect, o) != 0) return;
        db_cursor c;
        s.open(c);
        c.parse("create table sales.items (f1 number(9,0),f2 varchar2(20))");
        c.execute();
        c.parse("create unique index sales.itemsA on sales.items (f1 )");
        c.execute();
        // All 10000 inserts go into one transaction, ended by the commit after the loop, instead
        // of one commit per row.
        s.autocommit(false);
        // Bound once by address; the loop rewrites these buffers before each execute. The text
        // buffer holds a two-byte length and up to 20 characters, the column's width.
        struct row {
            unsigned char n[22];
            unsigned char t[22];
        } r;
        c.parse("insert into sales.items values (:1,:2)");
        c.bind(":1", r.n, 22, DBT_VARNUM, 0);
        c.bind(":2", r.t, 22, DBT_VARCHAR, 0);
        for (int i = 0; i < table_rows; ++i) {
            varnum_from_decimal(std::to_string(i).c_str(), r.n);
            std::string name = "item " + std::to_string(i);
            uint16_t len = static_cast<uint16_t>(name.size());
            // The length is in host byte order and no terminator follows: row 9999 stores 9, then
            // the nine characters of "item 9999".
            std::memcpy(r.t, &len, 2);
            std::memcpy(r.t + 2, name.data(), name.size());
            c.execute();
        }
        s.commit();
        s.autocommit(true);
    }
};

// Built on first use, so both SQLite benchmarks read one table and its loading stays outside their
// timed loops.
fixture& shared() {
    static fixture f;
    return f;
}

fixture& shared_pg() {
    static fixture f(true);
    return f;
}

const char* query = "select f1,f2, rowid from sales.items tbl_alias where f1>=:1 order by f1";

void BM_stand_in_keyed_read(benchmark::State& state) {
    fixture& f = state.range(0) ? shared_pg() : shared();
    if (!f.s.connected()) {
        state.SkipWithError("no database");
        return;
    }
    db_cursor c;
    f.s.open(c);
    c.parse(query);
    // The key is bound before it has a value; every iteration must fill it before exec_fetch.
    unsigned char key[22];
    unsigned char n[per_read][22], t[per_read][22];
    char rowid[per_read][18];
    c.bind(":1", key, 22, DBT_VARNUM, 0);
    c.define(1, n, 22, DBT_VARNUM, nullptr, 22, 0);
    c.define(2, t, 22, DBT_VARCHAR, nullptr, 22, 0);
    c.define(3, rowid, 18, DBT_TEXT, nullptr, 18, 0);
    int k = 0;
    for (auto _ : state) {
        varnum_from_decimal(std::to_string(k).c_str(), key);
        c.exec_fetch(per_read);
        // The query has no upper limit and would run on to the end of the table, so the read is
        // given up after its one batch.
        c.cancel();
        benchmark::DoNotOptimize(n);
        // Starts stay within 0 to 9979, so even the last one finds 20 rows (9979 to 9998). The
        // stride scatters them: after 9925 comes 10322 - 9980 = 342.
        k = (k + 397) % (table_rows - per_read);
    }
    state.SetItemsProcessed(state.iterations() * per_read);
    state.SetLabel(state.range(0) ? "postgres" : "sqlite");
}
BENCHMARK(BM_stand_in_keyed_read)->Arg(0)->Arg(1);

void BM_raw_sqlite_keyed_read(benchmark::State& state) {
    fixture& f = shared();
    sqlite3* db;
    sqlite3_open((f.o.data_dir + "/bench.db").c_str(), &db);
    sqlite3_stmt* st;
    // The quotes make the dot part of the table's name; without them SQLite would look for a
    // schema called sales. The printf gives the rowid as 18 characters, the width defined for it
    // in the other benchmark.
    sqlite3_prepare_v2(db,
                       "select f1,f2, printf('%018d',rowid) from \"sales.items\" tbl_alias "
                       "where f1>=?1 order by f1",
                       -1, &st, nullptr);
    int k = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(st, 1, k);
        for (int i = 0; i < per_read && sqlite3_step(st) == SQLITE_ROW; ++i) {
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
        }
        // A statement that has been stepped must be reset before a new key can be bound to it.
        sqlite3_reset(st);
        k = (k + 397) % (table_rows - per_read);
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * per_read);
}
BENCHMARK(BM_raw_sqlite_keyed_read);

}  // namespace

int main(int argc, char** argv) { return bench_main(argc, argv); }
