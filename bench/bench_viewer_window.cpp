// The viewer's window on a 1,000-page report under the offscreen platform: from the Next key
// to the next page loaded and painted in the web engine (the page cut from the report through
// the page index, transformed, and loaded). Reports the 99th percentile over the iterations.
#include "shell/viewer/url_guard.h"
#include "shell/viewer/viewer_window.h"
#include "bench/bench_install.h"
#include "bench/viewer_report.h"
#include "tests/support/offscreen_viewer_app.h"
#include "tests/support/support.h"
#include "viewer/program/page_create.h"
#include "viewer/program/run_state.h"
#include "viewer/program/xslt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {
using viewer_bench::pages;
using viewer_bench::stylesheet;

void BM_viewer_next_page_key_to_paint(benchmark::State& state) {
    temp_dir dir;
    std::string text = viewer_bench::report_text();
    std::filesystem::create_directories(dir.path() / "work");
    run_settings& r = the_view.run;
    r.xml_path = dir.write("bench.xml", text);
    r.xsl_path = dir.write("bench.xsl", stylesheet);
    r.report_base = dir.str() + "/bench";
    r.report_name = "bench";
    r.report_folder = dir.str();
    r.page_count = pages;
    r.report_complete = 1;
    the_view.work_folder = dir.str() + "/work";
    the_view.report_stem = r.report_base;
    the_view.xsl_copy = r.xsl_path;
    the_view.page_xml = display_page_xml();
    the_view.page_html = display_html();
    viewer_hooks_installed.page_box_text = window_page_box_text;
    viewer_hooks_installed.show_page = window_show_page;
    std::string err;
    createFirstPageForWindow(1, r.report_base, 1, 1, err);
    if (!err.empty()) return state.SkipWithError(err.c_str());
    {
        // The window lives in its own block so that it is destroyed before the_view is reset
        // below, while the run it shows is still described there.
        viewer_frame frame;
        frame.resize(900, 700);
        frame.show();
        frame.activateWindow();
        if (!QTest::qWaitForWindowActive(&frame)) return state.SkipWithError("the window never became active");
        frame.view()->initial_update();
        // The first page has to be loaded before timing starts, or its load would be taken for the
        // answer to the first key.
        if (!QTest::qWaitFor([&] { return frame.view()->loads() > 0; }, 20000))
            return state.SkipWithError("the first page never loaded");
        std::vector<double> ms;
        for (auto _ : state) {
            // On the last page no next page would load and the wait below would not end, so the
            // report is started again. At one page a key, 300 iterations from page 1 end near page
            // 301; this matters only if the count is raised to about the number of pages.
            if (frame.page_box()->text() == QString::number(pages)) {
                frame.command(32832);  // back to the start, untimed
                const int n = frame.view()->loads();
                if (!QTest::qWaitFor([&] { return frame.view()->loads() > n; }, 20000))
                    return state.SkipWithError("the first page never loaded again");
            }
            QElapsedTimer t;
            t.start();
            // Taken before the key is sent, so that a load finishing inside keyClick itself still
            // counts as a change.
            const int before = frame.view()->loads();
            QTest::keyClick(&frame, Qt::Key_N);
            while (frame.view()->loads() == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            // repaint() paints at once, where update() would only queue the work, so the painting
            // falls inside the measured time.
            frame.repaint();
            const double e = static_cast<double>(t.nsecsElapsed()) / 1e6;
            ms.push_back(e);
            // The library wants seconds: 12.5 ms is passed as 0.0125.
            state.SetIterationTime(e / 1000.0);
        }
        std::sort(ms.begin(), ms.end());
        if (!ms.empty()) {
            // With 300 sorted samples the median is element 150 and the 99th percentile element
            // 297, the third largest.
            state.counters["p50_ms"] = ms[ms.size() / 2];
            state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        }
    }
    // Drops the paths into this function's temporary directory from the global state.
    the_view = viewer_state();
}
BENCHMARK(BM_viewer_next_page_key_to_paint)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    // Qt needs its application object before any widget is created and for as long as one exists,
    // so it is made first and outlives the run.
    offscreen_viewer_app app(argc, argv);
    return bench_run(argc, argv);
}
