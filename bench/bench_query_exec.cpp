// The query runner's executor beside one raw SQLite statement doing the same work: orders (2,000
// rows) joined to their items (200,000 rows) by order number and grouped by customer. The runner
// is tvxquery -e from the install tree, its rows to /dev/null; the raw statement runs in process
// on the same database file. The runner should reach at least half the raw statement's speed.
// Measured at load 25 to 55 (RelWithDebInfo): runner 183 ms against 28 ms raw (0.15); one run is
// 648 million instructions before and 591 million after taking a joined part's partner value once
// per loop and deciding a WHERE of two numeric fields without the expression stack. Of those,
// about 1,750 a row go to the table driver's read (the SQLite step and the value conversions)
// and 48,000 to each of the 2,000 positionings of the items (a new statement each); the runner's
// own work is under 450 a row. The fixed part (runner_start_only) is about 14 ms of processor
// time: the process and the preprocessor's, the database log-on (password derivation, loading
// the SQLite and crypto libraries) and the dictionary.
// Later (callgrind, one run): 591 -> 557 million instructions for the join, 20.9 -> 10.9 million
// for runner_start_only; processor time of ten runs (user + system) 90 -> 81 ms a run for the
// join and 13 -> 10 ms for the start, raw SQLite 16 ms at best: 0.18 -> 0.20 of it by processor
// time; wall times at load 40 to 45 (0.11 to 0.15 of raw) move with the load more than with the
// change. The positionings were no new statements: each finds its kept cursor and SQLite's
// kept statement, and costs about 50,000 instructions mostly for the rows its first fetch
// converts into the row buffer and the widened restart when the key's rows run out. What went:
// integer columns through the general value path into the row buffer and back through the
// expression stack (about 20,000 a positioning), the account password derived for the
// embedded engine that checks none (HMAC, loading libcrypto: 9 million at start), and a format
// call for every key bind name. What stays: the SQLite step itself is about 1,050 instructions a
// row here (the key's index, then the table row by its row id, for every row; the raw
// statement counts from the index alone), 40 % of the run; the record layer and the runner
// about 900 a row. A start that fetches only its own row (reads on then come straight into the
// record) saves another 16 million, but a position restored by key (a FOR UPDATE grid's
// replay) finds its row only among the rows of the start's array, so it was left out.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
// The install tree's bin/ beside this program's folder (build/bench and build/tree/bin).
const char* bench_bin_dir() {
    static std::string dir = [] {
        char self[4096] = {};
        ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        std::filesystem::path p = std::string(self, n > 0 ? static_cast<size_t>(n) : 0);
        return (p.parent_path().parent_path() / "tree" / "bin").string();
    }();
    return dir.c_str();
}
}  // namespace
#define TVX_BIN_DIR bench_bin_dir()

#include "tests/support/support.h"
#include "files/init.h"
#include "foundation/init.h"
#include "tests/tools/tvxquery/query_dict.h"

namespace {

constexpr int ORDERS = 2000, ITEMS_PER_ORDER = 100;

struct plain_base {
    virtual ~plain_base() = default;
    virtual void SetUp() {}
    virtual void TearDown() {}
};

struct bench_data : query_runner_base<plain_base> {
    using query_runner_base<plain_base>::work;
    bool ready = false;
    void make() {
        SetUp();
        std::vector<query_row> orders, items;
        for (int o = 1; o <= ORDERS; ++o) {
            orders.push_back({{"ordno", std::to_string(o)}, {"custno", std::to_string(o % 50 + 1)}});
            for (int s = 1; s <= ITEMS_PER_ORDER; ++s)
                items.push_back({{"ordno", std::to_string(o)}, {"seq", std::to_string(s)}, {"partno", "P"}});
        }
        ready = fill_query_object("orders", orders) == 0 && fill_query_object("item", items) == 0;
        write_query("q.enq",
                    "select orders.custno, n = count(*) from orders item\n"
                    "where orders.ordno = item.ordno\ngroup by custno\n");
        // The same objects, positioned by a key range that holds no order: no row is read.
        write_query("none.enq", "select orders.custno from orders item\n"
                                "where orders.ordno = item.ordno and orders.ordno < 0\n");
    }
    std::string database() const {
        for (auto& e : std::filesystem::recursive_directory_iterator(root.path()))
            if (e.path().extension() == ".db") return e.path().string();
        return {};
    }
};

bench_data& data() {
    static bench_data d;
    if (!d.ready) d.make();
    return d;
}

void runner_join_group(benchmark::State& state) {
    bench_data& d = data();
    if (!d.ready) {
        state.SkipWithError("fixture rows not written");
        return;
    }
    std::string err = (d.work / "bench.err").string();
    std::string out = (d.work / "bench.out").string();
    std::string cmd = std::string("cd ") + d.work.string() + " && " + bench_bin_dir() + "/tvxquery -e q > " + out + " 2> " + err;
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError(("tvxquery failed: " + read_file(err)).c_str());
            break;
        }
    // 50 customers, each with 4,000 items.
    std::string rows = read_file(out);
    if (rows.find("1|4000\r\n") != 0 || std::count(rows.begin(), rows.end(), '\n') != 50)
        state.SkipWithError(("unexpected rows: " + rows.substr(0, 200)).c_str());
    state.SetItemsProcessed(state.iterations() * ORDERS * ITEMS_PER_ORDER);
}
BENCHMARK(runner_join_group)->Unit(benchmark::kMillisecond)->UseRealTime();

// The runner's fixed part of the same run (-e): start, preprocessing, dictionary, compiling,
// planning, opening the objects and writing, on a query over the same objects whose key range
// holds no row. What the join itself costs is the difference to runner_join_group.
void runner_start_only(benchmark::State& state) {
    bench_data& d = data();
    if (!d.ready) {
        state.SkipWithError("fixture rows not written");
        return;
    }
    std::string cmd = std::string("cd ") + d.work.string() + " && " + bench_bin_dir() + "/tvxquery -e none > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("tvxquery -e none failed");
            break;
        }
}
BENCHMARK(runner_start_only)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same join and grouping as one statement over the tables the runner reads.
void raw_sqlite_join_group(benchmark::State& state) {
    bench_data& d = data();
    sqlite3* db = nullptr;
    if (!d.ready || sqlite3_open(d.database().c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("no database");
        return;
    }
    std::string orders, item;
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table'", -1, &names, nullptr);
    while (sqlite3_step(names) == SQLITE_ROW) {
        std::string n = reinterpret_cast<const char*>(sqlite3_column_text(names, 0));
        if (n.find("orders") != std::string::npos) orders = n;
        if (n.find("item") != std::string::npos) item = n;
    }
    sqlite3_finalize(names);
    std::string sql = "select o.f_1, count(*) from \"" + orders + "\" o join \"" + item +
                      "\" i on i.f_4 = o.f_4 group by o.f_1 order by o.f_1";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::string schema;
        sqlite3_prepare_v2(db, "select sql from sqlite_master", -1, &names, nullptr);
        while (sqlite3_step(names) == SQLITE_ROW)
            if (sqlite3_column_text(names, 0)) schema += reinterpret_cast<const char*>(sqlite3_column_text(names, 0));
        sqlite3_finalize(names);
        state.SkipWithError((std::string(sqlite3_errmsg(db)) + " in " + schema).c_str());
        sqlite3_close(db);
        return;
    }
    for (auto _ : state) {
        long rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) ++rows;
        sqlite3_reset(st);
        benchmark::DoNotOptimize(rows);
        if (rows != 50) state.SkipWithError("unexpected row count");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * ORDERS * ITEMS_PER_ORDER);
}
BENCHMARK(raw_sqlite_join_group)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    install_test_hooks();
    install_test_key_commands();
    foundation_init();
    files_init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
