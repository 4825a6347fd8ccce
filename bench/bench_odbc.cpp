// Rows per second of one SELECT through the data server beside the same SELECT on the raw SQLite
// C API. The table t (100,000 rows: a binary key, a base-100 amount and a 16-character text) is
// written once through the table driver into a SQLite database under a private install root.
// The data server side is the real tvxdatasrv of the install tree, driven through the test
// client over its shared-memory channel: one Execute, then one Fetch per row until the end
// status, each row taken into the same reply and decoded from its stored form. The raw side steps the same columns of the
// table the driver wrote, in key order, in process. The ratio (server rows per second / raw rows
// per second) is printed at the end; the goal is at least 0.3.
// Measured on the shared build machine at load 30 to 50 (RelWithDebInfo): through the data server
// 415,000 rows per second at best (2.4 us a row: one request, one reply and the area-free post
// between two processes, both waiting on their semaphores without sleeping while the peer answers
// within 50 us), raw SQLite 2.8 to 4.4 million: a ratio of 0.09 to 0.12, short of the goal. Without
// the spinning waits the server gave 97,000 rows per second (ratio 0.02).
// Later, at load 25 to 55, with the spin waits giving the processor away after 5 us: the round
// trip alone (channel_round_trip) 0.2 us at best (0.34 us before), the SELECT 386,000 rows per
// second at best (ratio 0.10; the figures of one run vary by a factor of three with the load).
// One Fetch costs the server about 5,000 instructions (callgrind): the SQLite step 1,250, the
// table driver's value path (column to engine number form, back to the field's storage, row to
// record) about 2,100, the record layer's read and row copy about 700; the channel is no longer
// what limits the figure.
// Later: one Fetch about 3,950 instructions (5,020 before; callgrind over the three runs): the
// base-100 amount now goes straight from the SQLite column into the record (the engine hands the
// number's parts to the driver, which writes the decimal digits in integer arithmetic where the
// double path's result is exact), so the row takes the short read of the other two columns and
// no longer passes through the engine's number form, the row buffer and a double; the driver's
// part is 2,570 a Fetch (3,630), of which the SQLite step 1,245 and the decimal digits 250. At load
// 40 to 45 the wall figures do not separate the change from the load: 142,000 to 265,000 rows per
// second against 171,000 to 224,000 for the old server in alternate runs, ratio 0.03 to 0.06 (the
// bare round trip alone varied from 0.9 to 3.6 us in those runs). The log-on's PBKDF2 check
// (600,000 rounds, about 4 billion instructions, once a connection) is not part of the figure and
// is kept.
// Later (no change to the server or the channel; the figures checked again): the program also
// prints the data server's processor time a row (from its /proc entry, over the SELECT runs)
// and the ceiling that one exchange a row sets: the bare exchanges a second (channel_round_trip)
// as a share of the raw rows per second. At load 33 to 62, in twelve runs: 68,000 to 609,000
// rows per second through the server, raw SQLite 2.5 to 4.7 million, ratio 0.016 to 0.134; the
// bare exchanges alone 63,000 to 3.35 million a second (0.30 us each at best), at most 0.014 to
// 0.71 of the raw rows per second in the same run. The exchange alone leaves room for the goal
// only in the quiet moments, and the work does not fit into that room: the server's Fetch runs
// the same SQLite step as the raw loop (about 1,250 instructions a row with the column reads)
// and about 2,750 more of its own, so even at the best exchange a row costs three times the
// raw row and 0.3 us more: about 0.22 of raw's rows per second at most. The server's processor
// time, 1.4 us a row in the fastest run and 5 to 9 us in the slow ones, is mostly its spin
// waiting for the next request while the client is not running. Callgrind counts 4,000
// instructions a Fetch (1.2 billion over the three runs): SQLite 1,250 (its step 700 inside the
// engine, the row id and the column reads), the driver's direct read 260 and the decimal digits
// of the amount 300 (its double split into digits 100, the base-100 pairs 200), the record
// layer's sequential read, row completion and field copies about 900, the dispatcher and the
// channel about 150.
// Later: the message format has no fetch of several rows in one reply (a Fetch answers one
// row, and one request is in the area at a time), so one exchange a row stays; instead the
// server reads a SELECT's next row while the client takes the one before: the next Fetch's
// reply is built right after a row is sent and waits, with the error text, error numbers and
// trace lines of that read, until the client asks for it (Close, Drop, Execute or a catalogue
// op drops it; a FOR UPDATE SELECT reads only the rows asked for). The server's work on a row
// now overlaps the exchange and the client's work instead of adding to them. A field-list read
// with the list its field map was made from no longer searches the map for each field (176
// instructions a read, now 28) and keeps the fields' offsets and lengths from its first read
// (the copies 279, now 119); the test client takes every row into the same reply instead of a
// new text a row. Callgrind: 3,820 instructions a Fetch (4,000 before): the read itself 3,700
// (select_next 3,550, 3,850 before), the read-ahead's bookkeeping 60 and the delivery of the
// row read ahead 55. Six alternate runs of the old and the new server (both with the new
// client) at load 33 to 40: old 255,000 to 1,263,000 rows per second (ratio 0.057 to 0.280,
// median about 410,000), new 177,000 to 1,306,000 (ratio 0.041 to 0.332, median about
// 680,000), raw SQLite 2.3 to 4.6 million; in six earlier pairs at load 51 to 59 (without the
// cached copies) old 161,000 to 596,000, new 593,000 to 1,207,000. The goal is met only in
// the quiet moments: with the exchange overlapped the server's own Fetch bounds the figure
// (3,800 instructions against about 1,350 a raw row with its column reads), and most of what
// is left lies in the table driver's direct read beyond the SQLite step (about 1,100: the
// column reads, the amount's 15-digit split 110 and its base-100 digits 250) and in the
// record layer's read and row copy.
// Later: a semaphore already posted is taken before any clock is read (server and client), and
// the statement loop formats no trace line without a trace file: the loop around the Fetch,
// with its waits, 520 instructions a row (710 before). Four runs at load 25 to 33: 520,000 to
// 1,212,000 rows per second, raw SQLite 2.3 to 3.0 million, ratio 0.19 to 0.52.
// Later: the table driver's read of a real into a base-100 field splits it at the field's
// decimals first, and a real whose product by the power of ten misses the integer (0.29 x 100
// is 28.999999999999996) is taken from the nearest integer when its quotient gives the double
// back (the decimal the 15-digit text holds, checked against that text), so the 15-digit
// search no longer runs for the amount (it ran for all but a few of the 300,000 rows); the
// base-100 digits keep the parts' trailing zeros unless the shift to the pairs needs them
// dropped, and come as two 8-digit halves in 32-bit arithmetic; binary fields read at their
// scale take the same nearest-integer split; the SELECT's fetch no longer calls the memo
// settling when no object holds remembered rows. Callgrind (query_fetch inclusive, over the
// three runs): 3,330 instructions a Fetch (3,590 before; 998 million, 1,076 million before):
// the amount's split 105 (190), its base-100 digits 190 (245), the memo settling 6 (60). What
// is left: the driver's direct read 2,110, of which SQLite's step 1,250 and the other column
// reads and row id about 560; the record layer's read beyond the driver 420 (the field-list
// copy 120); the SELECT's row 570 (the copy into the row 140, the row completion 100). Wall
// figures taken with the whole test suite running beside them (load 43 to 51) show only the
// exchange: 24,500 and 57,000 rows per second, raw SQLite 2.4 and 2.9 million, ratio 0.010 and
// 0.020, the bare exchanges alone at most 0.009 and 0.022 of the raw rows per second. Six
// runs after the suite, at load 16 to 18: 718,000 to 1,186,000 rows per second (five of six
// from 1,024,000), raw SQLite 2.3 to 4.8 million, ratio 0.16 to 0.46 (0.21 to 0.26 in the
// four runs where raw gave 4.5 million or more); the bare exchanges then at most 0.29 to 0.37
// of raw's rows per second in four of the six runs (0.66 and 1.47 in the other two), so at
// the quiet raw figure the exchange alone stays near the goal and the fetch's work comes on
// top of it.
// Later (no change; the final build of that round on the quiet machine, load 0.9, four runs in a
// row): 1.01 to 1.74 million rows per second through the data server against raw SQLite's 4.59 to
// 4.77 million, ratio 0.22 to 0.37; the server's processor time 0.63 to 1.07 us a row; the bare
// exchanges 1.7 to 6.5 million a second. The exchange's speed still decides which side of the goal
// a run lands on.
// Later: the SELECT's copy of each object's fields into the row is worked out with the row's
// layout (adjacent fields, in the record and in the row alike, in one move: the three columns
// here are one copy), and so is what completes a row (the derived checks, the enclosing fields,
// the expressions and the WHERE chain are listed once instead of a pass over every item a row);
// the read with its field map's list copies adjacent fields in one move too; an object with no
// filters and no ranged or joined first key part no longer calls the filter and range checks;
// the driver reads a column's number parts in line. Callgrind over the three runs (server under
// callgrind from the install tree's tvxdatasrv, collecting inside query_fetch, its password
// entry made one PBKDF2 round so that the log-on fits the client's wait): 3,006 instructions a
// Fetch (902 million), 3,318 before (995 million): the row copy 140 (now about 25, inside
// select_next), the row completion 94 (49), the field-list copy 119 (73), the filter and range
// calls 49 (none), the driver's direct read 2,106 (2,061). The target of about 2,200 is not
// reached: SQLite's step is 1,248 of what is left and its column calls (value, type, blob,
// bytes, the row id) about 300, the same calls the raw loop makes; the rest is spread thinly
// over the record layer's read (obj_read_seq itself 183, not touched here), the SELECT loop
// 267, the driver's column kinds 350, the amount's base-100 digits 190 (files/ora_convert.cpp)
// and the table driver's read 134, with no single line above about 20 a row. The test client's
// own work a row is about 440 instructions besides its spin waiting for the server (1,265 in
// all, callgrind on the bench process alone), so it does not bound a run. Wall, five alternate
// runs of the old and the new server at load 32 to 42 (another build running): old 250,000 to
// 697,000 rows per second (ratio 0.113 to 0.317), new 440,000 to 627,000 (ratio 0.203 to
// 0.252), raw SQLite 1.9 to 2.7 million; the load decides the figure, as before.
// Later: the record layer's sequential read no longer calls the field-list check for a read with
// the list its field map was made from (the check answered at once for such a read), and the
// field-list copy takes the object's state from the read instead of looking it up again; the
// base-100 digits of a number's parts are made as one word (a negative's pairs as 99 less each
// pair in one subtraction) and stored in a few moves, and the 2^50 bound is checked with a
// multiplication instead of a division. Callgrind over the three runs as before (the server under
// callgrind from the install tree, collecting inside query_fetch, its password entry made one
// PBKDF2 round, neither kept): 2,949 instructions a Fetch (885 million), 3,006 before (902
// million): the sequential read with all below it 2,544 (2,601 before), the field-list check
// none (22), the field-list copy 53 (73), the amount's base-100 digits with their calls 184 (194).
// The 300 to 500 hoped for are not there: what is left of the digits is the field's byte count
// and the value's digit count (two calls, 40 together) and the pairs' arithmetic, and the rest of
// the Fetch stays spread as before (SQLite's step and column calls about 1,550). Three runs at
// load 21 (after the whole test suite): 271,000 to 494,000 rows per second, raw SQLite 2.14 to
// 2.22 million, ratio 0.12 to 0.23; the bare exchanges 0.46 to 4.46 million a second.
// Later (no change; both rounds merged, the final build on a quiet machine, load 0.2 to 0.7, four
// runs in a row): 440,000 to 492,000 rows per second through the data server against raw
// SQLite's 2.16 to 2.28 million, ratio 0.20 to 0.23; the server's processor time 2.07 to 2.30 us
// a row; the bare exchanges only 0.54 to 0.76 million a second, at most 0.25 to 0.34 of raw's
// rows per second. This machine's raw rows and exchanges were both slower than the last
// round's quiet figures (4.6 million and 1.7 to 6.5 million): the exchange alone now leaves
// little room above the goal, and the Fetch's own work comes on top of it.
// Later (no change kept; what bounds a row, measured with the processor's time stamp counter
// (2.0 GHz) around each step of the server's loop and the test client's call, a build not kept):
// the runs fall into two kinds, whichever processors the host gives the two processes (pinning both
// to two processors with taskset gave either kind from one run to the next). In the fast kind (bare
// exchanges about 4 million a second; 880,000 to 1,010,000 rows per second, ratio 0.41 to 0.48) the
// server bounds the row: a Fetch's cycle is about 2,400 cycles, of which reading the next row ahead
// 1,900 (the 2,950 instructions below), taking the request 370 to 600, the Fetch's own work 60 to
// 110 and the reply's copy and post 80 to 180; the client waits 2,200 of its 2,400. In the slow
// kind (bare exchanges 0.5 to 0.9 million a second, about three runs in four; at load 4 to 7
// 360,000 to 640,000 rows per second, ratio 0.17 to 0.30) the server waits 1,300 to 2,200 cycles a
// row for the request after its read ahead of 2,500 to 2,650, and the client's own loop, the same
// 440 instructions, takes 460 to 770 cycles instead of 120 to 190: the client side and the
// transfers between the processors bound the row, not the server's work. The server's order is
// already the short one: the reply is posted right after the request is taken and the row read
// ahead copied (no trace line without a trace file, no counters or bookkeeping before the post),
// the next row is read only after the post, and area-free is always posted before the request
// comes, so its take is one look; the area's header and payload are the protocol's one line, each
// semaphore lies in its own mapping, and the server's messages are its own memory. Tried and not
// kept: asking for the area, area-free and the request's word (for writing) together once the
// request is seen posted, before taking it, on the server and in the test client (prefetchw): the
// server's take of the request came down to 120 to 200 cycles in the fast kind, but in 20 alternate
// runs each (load 4 to 7, the same client) the old server gave a median of about 540,000 rows per
// second and the new one 510,000, and the test client with it (the old server) 555,000 against
// 518,000 in 10 pairs: the kind of run decides, and no gain shows. A pause (16 a try) in the
// server's spin made the bare exchanges of the fast kind 1.8 million a second instead of 4.5
// million, and the slow kind's runs were not clearly faster (476,000 to 638,000 against 428,000 to
// 555,000). Callgrind as before (query_fetch inclusive, three runs): 2,948 instructions a Fetch
// (884 million): SQLite's step 1,248, sqlite3_column_value 153 (three columns) and the row id's
// sqlite3_column_int64 58, the driver's direct read itself 351 (the column kinds' switch, the text
// copy and padding, the row id's 18 digits), the amount's digits 184, select_next itself 267,
// obj_read_seq 178, rdbms_read_on 134 and io_rdbms 79, no line above about 20; the row id's trip
// (its column read 58, its 18 digits about 30, the copies into the position block and the saved
// position) is about 100, and lives on because the record layer copies the position block into the
// object's saved position after every read, which later positionings read directly.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_sqlite.h"
#include "files/dict.h"
#include "tests/files/rdbms_support.h"
#include "files/init.h"
#include "format/bigendian.h"
#include "foundation/install.h"
#include "foundation/value.h"
#include "tests/files/dict_support.h"
#include "tests/services/odbc_client.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

constexpr int ROWS = 100000;
const uint16_t KEY = fld_number_size(FLD_BINARY, 9, 0, true);
const uint16_t AMOUNT = fld_number_size(FLD_DECIMAL, 7, 2, true);
constexpr int TEXT = 16;

dict_content bench_dictionary() {
    dict_content d;
    d.fields = {{"a", 1, KEY, -1, 'N', 1, ""}, {"b", 2, AMOUNT, -1, 'P', 1, ""}, {"c", 3, TEXT, -1, 'A', 1, ""}};
    d.objects = {{"t", 1, d.add_members(1, {1, 2, 3}), "bench_t", 'I'}};
    d.keys = {{1, 1, 0, {{1, false}}}};
    return d;
}

struct site {
    temp_dir dir;
    std::string root, dict, database;
    bool ready = false;
    odbc_client client;
    std::map<std::string, double> best{{"server", std::numeric_limits<double>::max()},
                                       {"round trip", std::numeric_limits<double>::max()},
                                       {"raw", std::numeric_limits<double>::max()}};
    // The data server's processor time over the SELECT runs (seconds), and the rows they fetched.
    double server_cpu = 0;
    long server_rows = 0;

    bool make() {
        root = dir.str() + "/root";
        fs::create_directories(root + "/lib");
        fs::create_directories(root + "/dict");
        fs::create_directories(root + "/work");
        // The data server's user, and the user who fills the table.
        const char* me = std::getenv("USER");
        dir.write("root/lib/tvxuser", std::string("odbc:9:N::Odbc User::A::::\n") + (me ? me : "root") +
                                          ":9:N::Bench::A:::0:\nroot:9:N::Bench::A:::0:\n");
        setenv("TALVEX", root.c_str(), 1);
        setenv("TVXDATABASE", "@bench", 1);
        unsetenv("TVXDBENGINE");
        unsetenv("TVXUSRDICT");
        unsetenv("TVXDISTDICT");
        unsetenv("NETTALVEX");
        dict = root + "/dict/d_";
        setenv("TVXDICT", dict.c_str(), 1);
        install_root();
        files_init();
        fs::create_symlink(TVX_BIN_DIR, root + "/bin");
        if (bench_dictionary().make(dict) != 0) return false;
        rdbms_reset();
        close_dictionaries();
        if (!fill()) return false;
        if (std::system(("printf 'secret\\n' | TALVEX='" + root + "' '" + TVX_BIN_DIR + "/tvxpasswd' odbc").c_str()) != 0)
            return false;
        for (auto& e : fs::recursive_directory_iterator(root))
            if (e.path().extension() == ".db") database = e.path().string();
        if (!client.start({"TALVEX=" + root, "TVXDICT=" + dict, "TVXUSRDICT", "TVXDISTDICT", "NETTALVEX",
                           "TVXDATASRV_TRACE_DIR"}))
            return false;
        return client.connect("DSN=talvex;UID=odbc;PWD=secret;DIR=" + root + "/work").status == 0 &&
               client.call(OP_NEW_STATEMENT, 0).count == 1;
    }

    // The rows written by a program of the real compiler and engine, in one transaction.
    bool fill() {
        std::string work = root + "/work";
        {
            std::FILE* f = std::fopen((work + "/bench_fill.spl").c_str(), "w");
            if (!f) return false;
            std::fprintf(f,
                         "procedure bench_fill\n"
                         "local field i pic 9(9)\n"
                         "  open t create\n"
                         "  begin work\n"
                         "  for i = 1 to %d\n"
                         "    initialise t\n"
                         "    set a = i\n"
                         "    set b = i / 100\n"
                         "    set c = concat('row ', str(i))\n"
                         "    insert t\n"
                         "  end-for\n"
                         "  commit work\n"
                         "  close all\n"
                         "end-procedure\n",
                         ROWS);
            std::fclose(f);
        }
        std::string env = "cd '" + work + "' && TALVEX='" + root + "' TVXDICT='" + dict + "' TVXPATH= ";
        if (std::system((env + "'" + TVX_BIN_DIR + "/tvxcompile' -l bench_fill.spl > /dev/null").c_str()) != 0) {
            std::fprintf(stderr, "bench_fill.spl does not compile\n");
            return false;
        }
        return std::system((env + "'" + TVX_BIN_DIR + "/tvxrun' -b bench_fill").c_str()) == 0;
    }
};

site& world() {
    static site s;
    static bool made = false;
    if (!made) {
        made = true;
        s.ready = s.make();
    }
    return s;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The processor time (user and system, seconds) a process has used so far, or -1.
double process_cpu(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return -1;
    char buf[1024] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    // the fields after the command's closing parenthesis: state is the 3rd, utime the 14th
    const char* p = std::strrchr(buf, ')');
    if (!p || n == 0) return -1;
    unsigned long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// True when the site's table and server are set up; else false, the benchmark skipped.
bool world_ready(benchmark::State& state) {
    if (world().ready) return true;
    state.SkipWithError("the table or the server could not be set up");
    return false;
}

void data_server_select(benchmark::State& state) {
    if (!world_ready(state)) return;
    site& s = world();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        double cpu0 = process_cpu(s.client.server_pid());
        odbc_reply exec = s.client.call(OP_EXECUTE, 1, "SELECT a, b, c FROM t");
        if (exec.status != 0) {
            state.SkipWithError(("Execute: " + exec.payload).c_str());
            return;
        }
        long rows = 0;
        double sum = 0;
        odbc_reply r;  // each row into the same reply, as a driver fills its bound buffers
        for (;;) {
            if (!s.client.call_into(r, OP_FETCH, 1) || r.status != 0) break;
            double a = 0, b = 0;
            fld_to_double(r.payload.data(), KEY, &a);
            fld_to_double(r.payload.data() + fld_size_bytes(KEY), AMOUNT, &b);
            sum += a + b + r.payload[size_t(fld_size_bytes(KEY) + fld_size_bytes(AMOUNT))];
            ++rows;
        }
        s.client.call(OP_CLOSE, 1);
        if (rows != ROWS) {
            state.SkipWithError(("rows fetched: " + std::to_string(rows) + ", then " + r.payload).c_str());
            return;
        }
        benchmark::DoNotOptimize(sum);
        s.best["server"] = std::min(s.best["server"], seconds_since(t0));
        double cpu1 = process_cpu(s.client.server_pid());
        if (cpu0 >= 0 && cpu1 >= 0) {
            s.server_cpu += cpu1 - cpu0;
            s.server_rows += rows;
        }
    }
    state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(data_server_select)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The fixed cost of one exchange: a request and its reply with no work between (Prepare), as
// many as the rows above. What the server's fetch itself costs is the difference.
void channel_round_trip(benchmark::State& state) {
    if (!world_ready(state)) return;
    site& s = world();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < ROWS; ++i)
            if (s.client.call(OP_PREPARE, 1).status != 0) {
                state.SkipWithError("Prepare failed");
                return;
            }
        s.best["round trip"] = std::min(s.best["round trip"], seconds_since(t0));
    }
    state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(channel_round_trip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void raw_sqlite_select(benchmark::State& state) {
    site& s = world();
    sqlite3* db = nullptr;
    if (!s.ready || sqlite3_open_v2(s.database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("no database");
        return;
    }
    std::string table;
    for (const std::string& n : sqlite_table_names(db))
        if (n.find("bench_t") != std::string::npos) table = n;
    // The driver names the columns by their place in the record.
    std::string sql = "select f_1, f_2, f_3 from \"" + table + "\" order by f_1";
    sqlite3_stmt* st = prepare_or_skip(state, db, sql, ": " + sql);
    if (!st) return;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        long rows = 0;
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_double(st, 0) + sqlite3_column_double(st, 1) + sqlite3_column_bytes(st, 2);
            ++rows;
        }
        sqlite3_reset(st);
        if (rows != ROWS) {
            state.SkipWithError(("rows read: " + std::to_string(rows)).c_str());
            break;
        }
        benchmark::DoNotOptimize(sum);
        s.best["raw"] = std::min(s.best["raw"], seconds_since(t0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(raw_sqlite_select)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    site& s = world();
    if (s.ready && s.best["server"] < 1e9 && s.best["raw"] < 1e9) {
        double server = ROWS / s.best["server"], raw = ROWS / s.best["raw"];
        std::printf("data server: %.0f rows/s, raw SQLite: %.0f rows/s, ratio %.3f (goal 0.3)\n", server, raw,
                    server / raw);
        if (s.server_rows > 0)
            std::printf("data server's processor time: %.2f us a row\n", s.server_cpu * 1e6 / double(s.server_rows));
        if (s.best["round trip"] < 1e9) {
            double trips = ROWS / s.best["round trip"];
            // one exchange a row: no server can fetch faster than the bare exchange
            std::printf("bare exchanges: %.0f a second, at most %.3f of the raw rows per second\n", trips,
                        trips / raw);
        }
    }
    s.client.call(OP_DISCONNECT, 0);
    s.client.exit_code();
    return 0;
}
