// The relational driver through the object layer against the raw SQLite C API doing the same
// work on its own file: one million rows of a three-field table keyed on its first field,
// inserted in one transaction, read in key order, and looked up by random keys. Each pair
// runs once over all rows (the scans five times each, alternating, keeping each side's best);
// the ratios (raw time / driver time, higher is better) are printed at the end, after a check
// outside the timed runs that both scans read the same rows. TVX_BENCH_ROWS sets a smaller
// table for runs under a profiler.
//
// Ratios measured on a shared, loaded machine (Release, 8-digit VARNUM key), two runs each:
//   before direct number conversions and the engine's per-call savings:
//     insert 0.46 / 0.35   next 0.08 / 0.11   lookup 1.15 / 0.99
//   after:
//     insert 0.72 / 0.71   next 0.29 / 0.29   lookup 1.42 / 1.33
// What remained of next was mostly SQLite running the driver's select: the row id column, printed
// as 18 digits by printf for every row, made that statement alone take 1.6 to 2 times as long
// as the plain select of the raw side. With the row id selected as its integer and printed by
// the engine as it fetches, four runs each, alternating (objects' next time, ratio):
//   before: 0.86 s 0.40   1.09 s 0.33   1.15 s 0.32   1.18 s 0.33
//   after:  0.85 s 0.48   0.72 s 0.33   0.76 s 0.47   0.59 s 0.53
// (the raw side's own time varied from 0.23 to 0.41 s between runs on the loaded machine).
// Then the fetched values went straight from SQLite into the defines (no intermediate values,
// no map of defines), row ids and integers were printed in place, database numbers went into
// binary fields by integer arithmetic and VARCHARs into text fields without the expression
// stack. Instructions per row read (callgrind, 100,000 rows): objects 4400 before, 3840 after;
// the raw side 1740, of which SQLite's step is 1290 (1430 for the driver's select, which also
// gives the row id). Best of five, alternating runs of the old and the new build on a machine
// with a load of 30 to 50: next 0.41 and 0.43 before, 0.51 and 0.49 after.
// Then binary number fields took their database numbers in a number form of parts (the
// mantissa and power of ten a VARNUM's digits split into) instead of VARNUM bytes made by the
// engine and taken apart by the driver, and the driver wrote fields without the general
// conversion: instructions per row read (callgrind, 100,000 rows) 4000 before, 3180 after;
// next 0.52 before (load 38), 0.55 to 0.64 after (three runs, load 55 to 70).
// Then the SQLite entries were called without looking the loaded library up at each call:
// 3375 instructions a row read before, 3188 after (the raw side 1736, of which SQLite's step is
// about 1250; the driver's select costs SQLite about 1450 a row, its row id column included).
// Best of five at a load of 50 to 75: next 0.40 (wall) / 0.46 (processor time). What is left is
// spread thinly: the column calls and their conversions into the row buffer (about 600), the
// row buffer into the record (about 260), the object layer and the driver's read (about 600).
// Then a read on in a scan's direction took its row from SQLite straight into the record: a plan
// made once per table gives each column its place and form in the record (text blank- or
// NUL-padded, numbers as the binary field's integer), the row id alone is written into the row
// buffer, and the rest of the row buffer's row only when something asks for it (a rewrite, the
// before image, a turn, a keyed or locked read, any other call of the driver, or a write that sets
// the query's rows aside); a row with a null or a value the plan's forms do not take exactly as
// the row buffer's conversion would goes the old way. Instructions per row read (callgrind,
// 100,000 rows, Release): 3116 before, 2950 after (the raw side 1736: 0.557 before, 0.588 after).
// Wall, six alternating runs of the old and the new build (best of five scans each): at a load
// of 17 to 21, next 0.65 0.53 0.60 0.48 0.61 0.59 before (median 0.60), 0.62 0.72 0.59 0.59 0.58
// 0.60 after (median 0.60); at a load of 9 to 16, 0.56 0.52 0.56 0.58 0.59 0.61 before (median
// 0.57), 0.57 0.51 0.63 0.54 0.58 0.55 after (median 0.56): the 5% fewer instructions are within
// the noise of the shared machine, and wall time follows instructions here (both sides run
// about 11 instructions a nanosecond), so 0.7 needs about 2480 a row. The rest is the object
// layer and the driver's bookkeeping of a read (about 700 instructions in some twenty calls),
// SQLite's own calls for four columns (about 250) and its step, which costs about 180 more for
// the driver's select than for the raw one (the row id column and the key condition).
// Then a sequential read looked the current level up once (state, record and statistics), the
// flags were made from the state in place, the forwarding test was made inline, the scan's cursor
// was taken from the head of the slot's list without a walk, the read's position was cleared by
// plain stores (an 18-byte string instruction costs more), and Release builds are compiled with
// -fno-semantic-interposition (the code is position independent, so without it gcc may neither
// inline nor bind a call to any function with external linkage). Instructions per row read
// (callgrind, 100,000 rows, Release): 2950 before, 2811 with the object layer's changes, 2779 with
// the flag as well, 2758 with the driver's (0.629 of the raw side's 1736); with link-time
// optimisation also 2667 (0.651). Wall, five alternating runs of the three builds at a load of
// 10 to 14: next 0.57 0.59 0.57 0.58 0.55 before (median 0.57), 0.64 0.65 0.64 0.63 0.64 after
// (median 0.64), 0.67 0.64 0.70 0.67 0.63 with link-time optimisation (median 0.67). Link-time
// optimisation is not taken: each program's link then compiles the whole system again (40 s of
// processor time to link this benchmark after one file changed, against under a second; a clean
// build of the benchmark with it took 52 s, 237 s of processor time), for about 3% fewer
// instructions. What is left of the 2480 that 0.7 needs:
// the calls of the read (object layer, driver entry with its signal section, scan, cursor, result;
// about 600 instructions), the column calls and conversions (about 600: four column values, the
// row id printed, the quantity's double taken apart) and SQLite's step on the driver's select
// (its row id column is read from the index entry a second time, about 175 a row).
// Then SQLite ran a scan in a key's order as the table joined to itself by row id, the index's
// side outside ("cross join"): the index's entries drive the scan as before, and the row id
// comes from the row found by it instead of a second read of the index entry (SQLite's step on
// the driver's select 1458 instructions a row before, 1271 after, the raw select 1234; same
// rows, same order, no sort: the plan is checked by a test). With it, a real read into a field
// of known decimals was tried at the field's scale before the search for its shortest decimal,
// row ids were printed 8 digits at a time, short texts moved without library calls, trailing
// zeros taken off only where a number's length or shift needs it, and the step and the row id
// define made without calls or tests per row. Instructions per row read (callgrind, 100,000
// rows, Release): 2771 before, 2584 with the join, 2533 with the real's scale, 2431 with the
// object layer's and driver's shorter way for a read on, 2348 with the row's steps above, 2318
// with the rest of the read's call chain in line (the raw side 1736: 0.626 before, 0.749 after).
// Wall, six alternating runs of the old and the new build on one core at a load of 9 to 11:
// next 0.62 0.55 0.63 0.62 0.60 0.59 before (median 0.61), 0.79 0.81 0.79 0.75 0.79 0.77 after
// (median 0.79); keyed lookups 15790 instructions before, 15668 after (they take the join too).
// The read's call chain above SQLite's columns, measured on its own (on the code before the
// join): a read on that continues reads straight into the record (no lock, not a read of the
// current row, the scan's direction, nothing of the table since the row before, which leaves
// that row unwritten in the row buffer) takes a short way through the driver: the scan's
// cursor is the head of the slot's list, stamped as the search stamps it, and the row is
// fetched into the record without the general read's tests and loop; a failed fetch widens or
// ends as the general read does, and anything else reads the general way. The object layer
// chose the first driver type without a search, kept the statistics and the lock-wait check in
// line, and the signal section's entry and exit went in line (a call only when a signal waits
// or was deferred); the fetch goes through the engine's cursor the scan keeps. Instructions per
// row read (callgrind, 100,000 rows, Release): 2772 before, 2669 with the driver's short way,
// 2640 with the object layer's and the section's calls in line (the raw side 1736: 0.626 before,
// 0.658 after); with the SQL side's changes 2318, 2303 with the engine's cursor kept, and 2299
// with the read's position and row state set once (0.755).
// Wall, six alternating runs of the three builds on one core at a load of 15 to 16: next 0.59
// 0.64 0.62 0.61 0.62 0.64 before (median 0.62), 1.02 0.65 0.66 0.67 0.68 0.66 with the call
// chain's changes alone (median 0.665), 0.82 0.80 0.80 0.74 0.76 0.80 with both sides' (median
// 0.80). What is left above SQLite's columns (about 450 instructions a read: the object
// layer's read 180, the driver's entry 80, the short way 140, the cursor's fetch 40) is its
// bookkeeping, which stays as it was: the record's position, state bits and statistics, the
// GUI's idle round every hundred calls, the signal section and the forwarding test.
#include "files/ora_session.h"
#include "files/rdbms_slot.h"
#include "foundation/install.h"
#include "foundation/value.h"
#include "records/obj_locks.h"
#include "tests/records/objects_fixture.h"

#include <benchmark/benchmark.h>

#include "bench/bench_install.h"
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

namespace {

// Rows of the table: a million, or TVX_BENCH_ROWS (smaller runs under a profiler).
const int ROWS = std::getenv("TVX_BENCH_ROWS") ? std::atoi(std::getenv("TVX_BENCH_ROWS")) : 1000000;
constexpr int LOOKUPS = 200000;
// Digits of the key field: up to 7 the column is an integer, from 8 a VARNUM number.
#ifndef BENCH_CODE_DIGITS
#define BENCH_CODE_DIGITS 8
#endif

std::map<std::string, double> seconds;
// The best of the repetitions of a run.
void keep(const std::string& work, double t) {
    auto it = seconds.find(work);
    if (it == seconds.end() || t < it->second) seconds[work] = t;
}
// What a scan read, the same on both sides: rows, sums of the codes and quantities, and a hash
// of the names without their trailing blanks.
struct scan_sum {
    long rows = 0;
    double codes = 0, qtys = 0;
    uint64_t names = 1469598103934665603ull;
    void add(double code, double qty, const char* name, size_t len) {
        while (len > 0 && name[len - 1] == ' ') --len;
        ++rows;
        codes += code;
        qtys += qty;
        for (size_t i = 0; i < len; ++i) names = (names ^ static_cast<unsigned char>(name[i])) * 1099511628211ull;
        names = (names ^ 0xff) * 1099511628211ull;
    }
    bool operator==(const scan_sum& o) const {
        return rows == o.rows && codes == o.codes && qtys == o.qtys && names == o.names;
    }
};
scan_sum objects_sum, raw_sum;

struct timer {
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

std::vector<int> random_keys() {
    std::mt19937 gen(42);
    std::uniform_int_distribution<int> d(0, ROWS - 1);
    std::vector<int> keys(LOOKUPS);
    for (auto& k : keys) k = d(gen) * 3;
    return keys;
}

// ---- through the object layer ----

struct object_world {
    temp_dir dir;
    desc_builder b;
    test_level level;
    uint32_t items = 0;
    const uint16_t code_size = fld_number_size(FLD_BINARY, BENCH_CODE_DIGITS, 0, true);
    const uint16_t qty_size = fld_number_size(FLD_BINARY, 9, 2, true);

    object_world() {
        bench_site(dir);
        b.field("code", code_size, 'N');
        b.field("name", 20, 'A');
        b.field("qty", qty_size, 'N');
        items = b.object({.name = "items",
                          .file = "/data/bench/items",
                          .letter = 'I',
                          .fields = {"code", "name", "qty"},
                          .keys = {{{{"code", false}}, 1}}});
        level.load(b);
        first_level = &level.ctx;
        set_level(&level.ctx);
    }
    unsigned char* obj() { return level.ops.data() + items; }
    unsigned char* rec() { return level.data.data() + b.record_at(items); }
    void set(int code) {
        double c = code, q = code * 0.25;
        num_pack(&c, code_size, rec() + b.member_offset(items, "code"));
        num_pack(&q, qty_size, rec() + b.member_offset(items, "qty"));
        char name[24];
        std::snprintf(name, sizeof name, "item %-15d", code);
        std::memcpy(rec() + b.member_offset(items, "name"), name, 20);
    }
};

object_world* world = nullptr;

void BM_objects_insert(benchmark::State& state) {
    for (auto _ : state) {
        timer t;
        if (do_open(world->obj(), 0, OPEN_CREATE, 0, 1) != 0 || begin_trans(0, 0) != 0) {
            state.SkipWithError("create failed");
            return;
        }
        for (int i = 0; i < ROWS; ++i) {
            world->set(i * 3);
            if (obj_insert(world->obj(), 0, nullptr) != 0) {
                state.SkipWithError("insert failed");
                return;
            }
        }
        commit_trans();
        seconds["objects insert"] = t.elapsed();
    }
    state.SetItemsProcessed(ROWS);
}

void BM_objects_next(benchmark::State& state) {
    for (auto _ : state) {
        timer t;
        long n = 0;
        obj_start(world->obj(), NAV_FIRST, nullptr, 0);
        while (obj_read_seq(world->obj(), NAV_NEXT, nullptr, 0) == 0) ++n;
        keep("objects next", t.elapsed());
        if (n != ROWS) state.SkipWithError("not every row read");
    }
    state.SetItemsProcessed(ROWS);
}

void BM_objects_lookup(benchmark::State& state) {
    auto keys = random_keys();
    for (auto _ : state) {
        timer t;
        for (int k : keys) {
            world->set(k);
            if (obj_read_key(world->obj(), 0, nullptr, 0) != 0) {
                state.SkipWithError("lookup failed");
                return;
            }
        }
        seconds["objects lookup"] = t.elapsed();
    }
    state.SetItemsProcessed(LOOKUPS);
}

// ---- the raw SQLite C API ----

sqlite3* raw = nullptr;

void BM_raw_insert(benchmark::State& state) {
    for (auto _ : state) {
        timer t;
        sqlite3_exec(raw, "create table items (code integer, name varchar(20), qty number)", nullptr,
                     nullptr, nullptr);
        sqlite3_exec(raw, "create unique index itemsa on items (code)", nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, "insert into items values (?,?,?)", -1, &s, nullptr);
        char name[24];
        for (int i = 0; i < ROWS; ++i) {
            int code = i * 3;
            std::snprintf(name, sizeof name, "item %d", code);
            sqlite3_bind_int(s, 1, code);
            sqlite3_bind_text(s, 2, name, -1, SQLITE_STATIC);
            sqlite3_bind_double(s, 3, code * 0.25);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(raw, "commit", nullptr, nullptr, nullptr);
        seconds["raw insert"] = t.elapsed();
    }
    state.SetItemsProcessed(ROWS);
}

void BM_raw_next(benchmark::State& state) {
    for (auto _ : state) {
        timer t;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, "select code, name, qty from items order by code", -1, &s, nullptr);
        long n = 0;
        double sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            sum += sqlite3_column_int(s, 0) + sqlite3_column_double(s, 2);
            benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
            ++n;
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(sum);
        keep("raw next", t.elapsed());
    }
    state.SetItemsProcessed(ROWS);
}

void BM_raw_lookup(benchmark::State& state) {
    auto keys = random_keys();
    for (auto _ : state) {
        timer t;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, "select code, name, qty from items where code = ?", -1, &s, nullptr);
        for (int k : keys) {
            sqlite3_bind_int(s, 1, k);
            if (sqlite3_step(s) != SQLITE_ROW) {
                state.SkipWithError("lookup failed");
                return;
            }
            benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        seconds["raw lookup"] = t.elapsed();
    }
    state.SetItemsProcessed(LOOKUPS);
}

// What each side's scan reads, outside the timed runs.
void sum_scans() {
    obj_start(world->obj(), NAV_FIRST, nullptr, 0);
    while (obj_read_seq(world->obj(), NAV_NEXT, nullptr, 0) == 0) {
        double code, qty;
        num_unpack(world->rec() + world->b.member_offset(world->items, "code"), world->code_size, &code);
        num_unpack(world->rec() + world->b.member_offset(world->items, "qty"), world->qty_size, &qty);
        objects_sum.add(code, qty,
                        reinterpret_cast<const char*>(world->rec() + world->b.member_offset(world->items, "name")),
                        20);
    }
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "select code, name, qty from items order by code", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        raw_sum.add(sqlite3_column_int(s, 0), sqlite3_column_double(s, 2),
                    reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                    static_cast<size_t>(sqlite3_column_bytes(s, 1)));
    sqlite3_finalize(s);
}

BENCHMARK(BM_objects_insert)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raw_insert)->Iterations(1)->Unit(benchmark::kMillisecond);
// the scans alternate, five times each, and each keeps its best time
BENCHMARK(BM_objects_next)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raw_next)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_objects_next)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raw_next)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_objects_next)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raw_next)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_objects_next)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raw_next)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_objects_next)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raw_next)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_objects_lookup)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raw_lookup)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench_install();
    benchmark::Initialize(&argc, argv);
    object_world w;
    world = &w;
    std::string raw_file = w.dir.str() + "/raw.db";
    sqlite3_open(raw_file.c_str(), &raw);
    benchmark::RunSpecifiedBenchmarks();
    bool scanned = seconds.count("objects next") && seconds.count("raw next");
    if (scanned) sum_scans();
    sqlite3_close(raw);
    if (scanned && !(objects_sum == raw_sum))
        std::printf("\nthe scans differ: %ld rows against %ld, or their values\n", objects_sum.rows,
                    raw_sum.rows);
    else if (scanned)
        std::printf("\nboth scans read the same %ld rows\n", raw_sum.rows);
    std::printf("\nratios (raw SQLite time / object layer time; goals: next >= 0.7, others >= 0.5)\n");
    for (const char* work : {"insert", "next", "lookup"}) {
        double o = seconds[std::string("objects ") + work], r = seconds[std::string("raw ") + work];
        if (o > 0 && r > 0) std::printf("  %-7s %.2f  (raw %.2f s, objects %.2f s)\n", work, r / o, r, o);
    }
    close_level_objects(1);
    for (int h = 0; h < RDBMS_SLOTS; ++h) rdbms_close(h, nullptr);
    ora_disconnect();
    benchmark::Shutdown();
    return 0;
}
