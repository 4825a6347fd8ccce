// Paging a REVIEW screen through the rows of a SQLite table a page at a time, against stepping
// the same rows with the raw SQLite C API:
//
//   screen items_review / review occurs 20 / select item_no item_name item_qty from items
//
// The table holds 100,000 rows, written by tvxrun -b running a program of the same object. The
// screen side runs in process, as tvxrun runs a REVIEW screen: the compiled program loaded, the
// screen's SELECT planned, then page after page (each row fetched through the object layer and
// the RDBMS driver, loaded into the record, its DETAIL chain run in display mode: the fields
// formatted and shown as objects of the screen's window on the recording back end) until the
// list ends. The raw side prepares "select * from" the driver's table and steps every row,
// reading each column. Rows per second of each side and the ratio (raw time / screen time,
// higher is better) are printed at the end; each side runs a few times and the best time counts.
//
// Measured on the shared build machine (Release, load average 33): paging 113,000 rows/s
// (0.88 s for the 100,000 rows), raw SQLite steps 1,280,000 rows/s (0.078 s): ratio 0.09, the
// screen side about 11 times slower. Its time goes to the object layer's and driver's fetch and
// conversion of each row, the DETAIL chain's three DISPLAY items formatted per row, and the
// recording back end's objects and call lines.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "bench/bench_install.h"
#include "bench/bench_programs.h"
#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/review_rows.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "engine/screen_rt/init.h"
#include "files/ora_session.h"
#include "files/rdbms_slot.h"
#include "foundation/install.h"
#include "foundation/op_image.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "platform/eventloop/eventloop.h"
#include "records/select.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/screen.h"

namespace {

constexpr int ROWS = 100000;
constexpr int PAGE = 20;

const char* const object_spl =
    "object items type indexed file \"bench_items\"\n"
    "  record item_no pic 9(6) item_name pic x(20) item_qty pic 9(5)v99 end-record\n"
    "  key is item_no unique\n";

const std::string fill_spl = std::string(object_spl) +
                             "field n pic 9(6)\n"
                             "procedure fill_items\n"
                             "  open items create\n"
                             "  begin work\n"
                             "  set n = 1\n"
                             "  while n <= 100000\n"
                             "    initialise items\n"
                             "    set item_no = n\n"
                             "    set item_name = concat('item number ', str(n))\n"
                             "    set item_qty = n / 7\n"
                             "    insert items\n"
                             "    set n = n + 1\n"
                             "  end-while\n"
                             "  commit work\n"
                             "end-procedure\n";

const std::string review_spl = std::string(object_spl) +
                               "screen items_review\n"
                               "review occurs 20\n"
                               "select item_no item_name item_qty from items\n"
                               "detail\n"
                               "  display item_no @ 3, 2 data title 'No'\n"
                               "  display item_name @ 3, 10 data title 'Name'\n"
                               "  display item_qty @ 3, 32 data title 'Qty'\n"
                               "end-screen\n"
                               "procedure open_items\n"
                               "  open items\n"
                               "end-procedure\n";

struct timer {
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    double elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); }
};

double best_screen = std::numeric_limits<double>::max(), best_raw = std::numeric_limits<double>::max();
long screen_rows = 0, raw_rows = 0;

// The root with the table written and the review program compiled, made once.
program_root* world = nullptr;
std::string db_file;

bool make_world() {
    if (world) return world->ok();
    world = new program_root({{"fill_items.spl", fill_spl.c_str()}, {"review_items.spl", review_spl.c_str()}});
    if (!world->ok()) return false;
    if (world->run("TVXDATABASE=@benchreview " + world->tvxrun("fill_items", "", "fill.txt") + " > /dev/null") != 0)
        return false;
    db_file = world->talvex() + "/data/benchreview.db";
    return std::filesystem::exists(db_file);
}

// Closes the driver's slots and its session, so that each run opens them again.
void rdbms_reset() {
    for (int h = 0; h < RDBMS_SLOTS; ++h) rdbms_close(h, nullptr);
    ora_disconnect();
    rdbms_pending = true;
    rdbms_trans_state = rdbms_trans_writes = 0;
    rdbms_catalogue = -1;
}

// The screen side: the program loaded in process, the SELECT planned, pages drawn to the end.
long page_through() {
    // The driver's tables live in the schema of the program's folder.
    std::filesystem::current_path(world->dir());
    setenv("TALVEX", world->talvex().c_str(), 1);
    setenv("TVXDATABASE", "@benchreview", 1);
    unsetenv("TVXDBENGINE");
    install_root();
    rdbms_reset();
    scr_reset_state();
    engine_messages_register();
    poll_loop loop;
    gui_recorder gui(loop);
    set_app_loop(&loop);
    gui_set_backend(&gui);
    set_level(first_level);
    std::string path = world->dir() + "/review_items.op6";
    long rows = -1;
    if (load_program(path.c_str(), 1, 0) == 0) {
        uint32_t screen = 0, open = 0;
        for (uint32_t p = get_be24(op_table_base + OPH_PROCS); p; p = get_be24(op_table_base + p + PROC_NEXT)) {
            std::string name = reinterpret_cast<const char*>(op_table_base + get_be24(op_table_base + p + PROC_NAME));
            if (name == "items_review") screen = p;
            if (name == "open_items") open = p;
        }
        scr_open();
        run_procedure(open, 0, 0, 0, 0, 0, nullptr);
        proc_frame frame;
        scr_state state;
        frame.procedure = screen;
        frame.previous = cur_frame;
        frame.window = win_create(scr_root, 0x42000 | 0x40, 23, 80, 0, 0);
        frame.work = &state;
        proc_frame* saved = cur_frame;
        cur_frame = &frame;
        select_ctx* sel = plan_select(get_be24(op_table_base + screen + PROC_QUERY), nullptr, 0);
        if (sel) {
            frame.query = sel;
            rows = 0;
            for (;;) {
                page_forward(screen, 0, 0);
                gui.calls.clear();
                if (state.review_row < 0) break;
                rows += state.review_row + 1;
                if (state.review_row + 1 < PAGE) break;
                // A full page: the list ends when nothing follows.
                if (sel_row_state(sel) != 0) break;
            }
            free_select(sel);
        }
        cur_frame = saved;
        win_delete(frame.window);
        unload_table(first_level);
    }
    rdbms_reset();
    gui_set_backend(nullptr);
    set_app_loop(nullptr);
    scr_reset_state();
    return rows;
}

// The raw side: every row of the driver's table stepped and its columns read.
long raw_steps() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
    std::string table;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' and name like '%bench_items'", -1, &st,
                       nullptr);
    if (st && sqlite3_step(st) == SQLITE_ROW) table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    long rows = 0;
    std::string sql = "select * from \"" + table + "\" order by 1";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        int columns = sqlite3_column_count(st);
        size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                const void* v = sqlite3_column_blob(st, c);
                bytes += v ? size_t(sqlite3_column_bytes(st, c)) : 0;
            }
            ++rows;
        }
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Runs side once a run, keeping its rows and its best time; every row must be read.
void timed_rows(benchmark::State& state, long (*side)(), long& rows, double& best, const char* short_of_rows) {
    if (!make_world()) {
        state.SkipWithError("the table could not be written");
        return;
    }
    for (auto _ : state) {
        timer t;
        rows = side();
        best = std::min(best, t.elapsed());
    }
    if (rows != ROWS) state.SkipWithError(short_of_rows);
    state.counters["rows_per_s"] = double(rows) / best;
}

void BM_ReviewPaging(benchmark::State& state) {
    timed_rows(state, page_through, screen_rows, best_screen, "the pages did not show every row");
}

void BM_RawSqliteSteps(benchmark::State& state) {
    timed_rows(state, raw_steps, raw_rows, best_raw, "the raw steps did not read every row");
}

BENCHMARK(BM_ReviewPaging)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawSqliteSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    bench_install();
    screen_rt_init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (screen_rows == ROWS && raw_rows == ROWS)
        std::printf("paging %d rows a page of %d at a time: %.0f rows/s; raw SQLite steps: %.0f rows/s; ratio %.2f\n",
                    ROWS, PAGE, ROWS / best_screen, ROWS / best_raw, best_raw / best_screen);
    delete world;
    benchmark::Shutdown();
    return 0;
}
