// An XML report of 1,000,000 detail lines (basic shape, a page every 60 lines) written to an XML
// report file, against the limit: writing the same bytes, line by line, with plain buffered
// writes (stdio). Reports lines per second of both and the ratio report / limit.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_install.h"
#include "reports/xml_report.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kWidth = 80;
// Each pass overwrites its value, so the last pass counts. Zero means that the benchmark did not
// run, and main then prints no ratio.
double report_seconds = 0, limit_seconds = 0;
std::string dir;

// mkdtemp fills in the X's in place. When it fails the files go straight into /tmp, which main
// recognises and does not delete.
std::string make_dir() {
    char tmpl[] = "/tmp/bench_xml_XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp";
}

// Writes the report; returns its path.
std::string write_report() {
    xml_doc doc;
    std::string path = dir + "/00001.xml";
    std::snprintf(doc.path, sizeof doc.path, "%s", path.c_str());
    doc.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    doc.width = kWidth;
    doc.length = 66;
    std::snprintf(doc.title, sizeof doc.title, "Customer balances");
    // Two cells longer than the line; only the first kWidth characters are overwritten for each
    // line, so the last two stay blank.
    std::vector<char> chars(kWidth + 2, ' ');
    std::vector<uint16_t> attrs(kWidth + 2, 0);
    xml_open_report(&doc);
    // The detail lines' texts are made beforehand (the values' formatting is not the writer's work).
    constexpr int kPool = 1000;
    static std::vector<std::string> pool;
    // Filled by the first call and reused by later ones. Entry 3 has "000111" at column 0, the
    // name at 8 and "3.75" right-aligned in columns 40 to 51. Each replacement is as long as what
    // it replaces, so a text stays kWidth long, as the memcpy below requires. The name holds
    // characters that XML text must escape.
    if (pool.empty()) {
        for (int i = 0; i < kPool; i++) {
            std::string t(kWidth, ' ');
            char num[32];
            int n = std::snprintf(num, sizeof num, "%06d", i * 37);
            t.replace(0, static_cast<size_t>(n), num);
            t.replace(8, 28, "Smith & Sons <Wholesale> Ltd");
            n = std::snprintf(num, sizeof num, "%12.2f", i * 1.25);
            t.replace(40, static_cast<size_t>(n), num);
            pool.push_back(t);
        }
    }
    for (int i = 0; i < kLines; i++) {
        std::memcpy(chars.data(), pool[static_cast<size_t>(i % kPool)].data(), kWidth);
        if (i % 10 == 0)
            for (int c = 40; c < 52; c++) attrs[static_cast<size_t>(c)] = PA_BOLD;
        xml_line(&doc, chars.data(), attrs.data(), nullptr);
        xml_end_lines(&doc, 1);
        if (doc.line > 60) {
            // The page's line and counters are moved on before xml_basic_newpage is called, so the
            // document it is given already describes the new page.
            doc.line = 1;
            doc.page_number++;
            doc.page_count++;
            xml_basic_newpage(&doc);
        }
    }
    xml_close_report(&doc);
    ::close(doc.fd);
    return path;
}

void BM_xml_report(benchmark::State& state) {
    for (auto _ : state) {
        struct timespec a, b;
        clock_gettime(CLOCK_MONOTONIC, &a);
        write_report();
        clock_gettime(CLOCK_MONOTONIC, &b);
        // The nanosecond part may be negative and still adds up: from 10 s 900,000,000 ns to 12 s
        // 100,000,000 ns is 2 - 0.8 = 1.2 seconds.
        report_seconds = (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
        state.SetIterationTime(report_seconds);
    }
    state.counters["lines_per_s"] = kLines / report_seconds;
    state.SetItemsProcessed(kLines);
}
BENCHMARK(BM_xml_report)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The limit: the same bytes, one write per XML line, through a stdio buffer.
void BM_plain_writes(benchmark::State& state) {
    // Writes the report afresh, untimed, so this benchmark can also run alone under a filter.
    std::string path = write_report();
    FILE* in = std::fopen(path.c_str(), "rb");
    std::string bytes;
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, n);
    std::fclose(in);
    std::vector<std::pair<size_t, size_t>> lines;
    // Cuts the bytes into offset and length pairs, newline included; a last line without one runs
    // to the end. "ab\ncd" gives (0, 3) and (3, 2).
    for (size_t at = 0; at < bytes.size();) {
        size_t e = bytes.find('\n', at);
        e = e == std::string::npos ? bytes.size() : e + 1;
        lines.emplace_back(at, e - at);
        at = e;
    }
    std::string out = dir + "/plain.xml";
    for (auto _ : state) {
        struct timespec a, b;
        clock_gettime(CLOCK_MONOTONIC, &a);
        FILE* f = std::fopen(out.c_str(), "wb");
        for (auto& l : lines) std::fwrite(bytes.data() + l.first, 1, l.second, f);
        // Closing flushes the last buffer, so it belongs inside the timed part.
        std::fclose(f);
        clock_gettime(CLOCK_MONOTONIC, &b);
        limit_seconds = (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
        state.SetIterationTime(limit_seconds);
    }
    state.counters["lines_per_s"] = kLines / limit_seconds;
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_plain_writes)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench_install();
    dir = make_dir();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both sides write the same number of lines, so the ratio of rates is the inverse ratio of
    // times: 2 s for the report against 1 s for the limit gives 0.50.
    if (report_seconds > 0 && limit_seconds > 0)
        std::printf("report lines/s %.0f, limit lines/s %.0f, ratio report/limit %.2f (goal 0.5)\n",
                    kLines / report_seconds, kLines / limit_seconds, limit_seconds / report_seconds);
    std::string cmd = "rm -rf " + dir;
    // Only a directory made by mkdtemp passes this prefix test; the fallback /tmp does not.
    if (dir.rfind("/tmp/bench_xml_", 0) == 0) std::system(cmd.c_str());
    return 0;
}
