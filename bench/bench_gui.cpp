// The terminal window under the offscreen platform: from a key press in an entry field of a
// full 25 by 80 screen with 60 controls until that screen has repainted. Reports the median and
// the 99th percentile of the single presses (goal: the 99th percentile under 16 ms).
#include "bench/bench_gui_main.h"
#include "bench/bench_install.h"
#include "tests/support/support.h"
#include "screen/app.h"
#include "screen/gui/qt_gui.h"
#include "screen/init.h"
#include "screen/keyq.h"
#include "screen/print.h"
#include "screen/screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

static void BM_key_to_repaint(benchmark::State& state) {
    qt_loop loop;
    qt_gui gui;
    set_app_loop(&loop);
    gui_set_backend(&gui);
    scr_reset_state();
    scr_window* w = win_create(nullptr, 0, 25, 80, 0, 0);
    win_set_title(w, "Full screen");
    gui_win_show(w, "Full screen", 1);
    // 30 prompts and 30 entry fields.
    std::vector<scr_object*> fields;
    for (int i = 0; i < 30; ++i) {
        int row = i % 15 * 1 + 1, col = i < 15 ? 1 : 41;
        win_print(w, 0, row, col, "Prompt text:");
        scr_object* f = sobj_create(SK_ENTRY, w, 0, 0, 1, 20, row, col + 14, 0, 0, 0);
        gui_sobj_show(f, "", 0, 0);
        fields.push_back(f);
    }
    QCoreApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(gui.control_of(fields[0]));
    edit->setMaxLength(1000000);
    edit->setFocus();
    auto* term = gui.term_of(w);
    std::vector<double> samples;
    input_mode = IM_EDIT;  // typed characters stay with the entry control
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(edit, &press);
        QCoreApplication::processEvents();
        term->frame->repaint();
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (edit->text().size() > 18) edit->clear();
    }
    input_mode = 0;
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
    gui_win_destroy(w);
    scr_reset_state();
    gui_set_backend(nullptr);
    set_app_loop(nullptr);
}
BENCHMARK(BM_key_to_repaint)->Iterations(500)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench_gui_main(argc, argv); }
