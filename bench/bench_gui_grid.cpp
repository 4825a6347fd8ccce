// Paging down through 100,000 rows of a SQLite table in the data grid under the offscreen
// platform: from the Page Down key press in the grid's window, through the key queue, the next
// page fetched from the table and given to the grid's columns, to the repainted window. Reports
// the median and the 99th percentile per page (goal: the 99th percentile under 16 ms), in wall
// time and, to tell the work from waiting on a busy machine, in the thread's CPU time.
#include "bench/bench_gui_main.h"
#include "bench/bench_install.h"
#include "tests/support/support.h"
#include "screen/app.h"
#include "screen/gui/grid_view.h"
#include "screen/gui/qt_gui.h"
#include "screen/init.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "screen/user_settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <ctime>
#include <vector>

namespace {

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr int kTableRows = 100000;
constexpr int kPageRows = 20;  // data rows of the grid
constexpr int kColumns = 3;

// A table of 100,000 rows: number, name and town, in a file of its own.
std::string make_table() {
    std::string path = (std::filesystem::temp_directory_path() / "tvx_bench_grid.db").string();
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "create table customer(no integer primary key, name text, town text)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "insert into customer values(?, ?, ?)", -1, &ins, nullptr);
    for (int i = 1; i <= kTableRows; ++i) {
        std::string name = "Customer number " + std::to_string(i), town = "Town " + std::to_string(i % 97);
        sqlite3_bind_int(ins, 1, i);
        sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, town.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

void BM_grid_page_down(benchmark::State& state) {
    std::string path = make_table();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(db, "select no, name, town from customer where no > ? order by no limit ?", -1, &page, nullptr);

    qt_loop loop;
    qt_gui gui;
    set_app_loop(&loop);
    gui_set_backend(&gui);
    scr_reset_state();
    grid_navigator = true;
    scr_window* w = win_create(nullptr, 0, 25, 80, 0, 0);
    win_set_title(w, "Customers");
    gui_win_show(w, "Customers", 1);
    gui_set_input_window(w, 0);
    scr_object* grid = sobj_create_c(SK_GRID, w, 1, 0, kPageRows + 1, 76, 1, 1, 0, 0, 0);
    sobj_set_text(grid, "", 0);
    const int at[kColumns] = {1, 10, 50}, width[kColumns] = {8, 38, 25};
    const char* titles[kColumns] = {"No", "Name", "Town"};
    scr_object* cols[kColumns];
    for (int c = 0; c < kColumns; ++c) {
        cols[c] = sobj_create_i(SK_GRID_COLUMN, w, uint32_t(10 + c), 0, 1, width[c], 0, at[c]);
        cols[c]->owner_id = 1;
        sobj_set_text(cols[c], titles[c], 0);
    }
    QCoreApplication::processEvents();
    auto* term = gui.term_of(w);

    // The program's answer to Page Down: the next page after the last row shown (from the top
    // again after the last page), and the grid's position.
    long last = 0;
    auto show_page = [&] {
        if (last >= kTableRows) last = 0;
        sqlite3_bind_int64(page, 1, last);
        sqlite3_bind_int(page, 2, kPageRows);
        int row = 0;
        while (sqlite3_step(page) == SQLITE_ROW) {
            ++row;
            for (int c = 0; c < kColumns; ++c)
                sobj_modify_i(cols[c], 0, 0, row, -1, reinterpret_cast<const char*>(sqlite3_column_text(page, c)));
            last = sqlite3_column_int64(page, 0);
        }
        sqlite3_reset(page);
        for (int r = row + 1; r <= kPageRows; ++r)
            for (int c = 0; c < kColumns; ++c) sobj_modify_i(cols[c], 0, 0, r, -1, "");
        gui_sobj_set_pos(grid, int(1 + 99L * last / kTableRows));
    };
    show_page();
    QCoreApplication::processEvents();

    std::vector<double> samples, cpu;
    int pages = 0;
    input_mode = IM_MOUSE_POS | IM_CHARS;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpu_start = thread_cpu_ms();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(term, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(term, &release);
        int key = 0;
        while (key_ring_read != key_ring_write) {
            key = key_ring[key_ring_read];
            key_ring_read = (key_ring_read + 1) % KEY_RING_SLOTS;
        }
        if (key != KEY_PAGEDOWN) {
            state.SkipWithError("Page Down did not reach the key queue");
            break;
        }
        show_page();
        QCoreApplication::processEvents();
        (term->frame ? static_cast<QWidget*>(term->frame) : term)->repaint();
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(thread_cpu_ms() - cpu_start);
        ++pages;
    }
    input_mode = 0;
    std::sort(samples.begin(), samples.end());
    std::sort(cpu.begin(), cpu.end());
    if (!samples.empty()) {
        auto p99 = [](const std::vector<double>& v) { return v[std::min(v.size() - 1, v.size() * 99 / 100)]; };
        state.counters["pages"] = pages;
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p99_ms"] = p99(samples);
        state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
        state.counters["cpu_p99_ms"] = p99(cpu);
    }
    gui_win_destroy(w);
    scr_reset_state();
    gui_set_backend(nullptr);
    set_app_loop(nullptr);
    sqlite3_finalize(page);
    sqlite3_close(db);
    std::filesystem::remove(path);
}
// 5,000 pages of 20 rows: the whole table once.
BENCHMARK(BM_grid_page_down)->Iterations(kTableRows / kPageRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_gui_main(argc, argv); }
