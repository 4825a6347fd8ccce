// The viewer's page chain on a 1,000-page report beside xsltproc: the viewer cuts the report
// into a page file through its page index and transforms it in process with Xalan-C; xsltproc
// (libxslt, a separate program) transforms the same report with the same stylesheet. Also one
// page from the middle of the report, as the viewer shows it.
#include "bench/viewer_report.h"
#include "tests/support/support.h"
#include "viewer/program/page_index.h"
#include "viewer/program/run_state.h"
#include "viewer/program/xslt.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

extern char** environ;

namespace {
using viewer_bench::pages;
using viewer_bench::stylesheet;

struct report_files {
    temp_dir dir;
    std::string xml, xsl;
    report_files() {
        std::string text = viewer_bench::report_text();
        xml = dir.write("bench.xml", text);
        xsl = dir.write("bench.xsl", stylesheet);
    }
};

report_files& files() {
    static report_files f;
    return f;
}

void set_up_run() {
    report_files& f = files();
    the_view.work_folder = f.dir.str();
    the_view.run.report_base = f.dir.str() + "/bench";
    the_view.run.page_count = pages;
    the_view.run.report_complete = 1;
}

void BM_viewer_cut_and_transform(benchmark::State& state) {
    set_up_run();
    xslt_platform platform;
    std::string page = files().dir.str() + "/page.xml", html = files().dir.str() + "/page.html", err;
    for (auto _ : state) {
        the_view.page_index.clear();
        buildXmlPages(1, files().xml, page, 1, pages, err);
        transform_plain(page, files().xsl, html, err);
        if (!err.empty()) state.SkipWithError(err.c_str());
    }
}
BENCHMARK(BM_viewer_cut_and_transform)->Unit(benchmark::kMillisecond);

void BM_xsltproc_whole_report(benchmark::State& state) {
    std::string html = files().dir.str() + "/xsltproc.html";
    std::string out = "-o";
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>("xsltproc"), out.data(), html.data(), files().xsl.data(),
                        files().xml.data(), nullptr};
        pid_t pid;
        if (posix_spawnp(&pid, "xsltproc", nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("xsltproc is not installed");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (status != 0) state.SkipWithError("xsltproc failed");
    }
}
BENCHMARK(BM_xsltproc_whole_report)->Unit(benchmark::kMillisecond);

void BM_viewer_one_page_from_the_middle(benchmark::State& state) {
    set_up_run();
    xslt_platform platform;
    std::string page = files().dir.str() + "/one.xml", html = files().dir.str() + "/one.html", err;
    for (auto _ : state) {
        buildXmlPages(1, files().xml, page, pages / 2, pages / 2, err);
        transform_plain(page, files().xsl, html, err);
        if (!err.empty()) state.SkipWithError(err.c_str());
    }
}
BENCHMARK(BM_viewer_one_page_from_the_middle)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
