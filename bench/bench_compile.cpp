// Compile speed in source lines per second on a generated program of 100,000 lines (procedures
// with assignments, conditions and loops, a comment line each): the front end and dispatcher in
// this process on the preprocessed text, against the whole tvxcompile run of the install tree
// (preprocessor, compile and table write) on the same source.
#include <benchmark/benchmark.h>

#include "bench/bench_install.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/driver.h"
#include "compiler/program.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "tests/support/support.h"

namespace {

// Both the exact length of the generated source and the item count per iteration, so the reported
// rate is true only while the two agree.
constexpr int LINES = 100000;

// The statics build the file on the first call and hand later callers the same path; the static
// directory object lives as long as the process, so both benchmarks can read the file.
const std::string& source_path() {
    static temp_dir dir;
    static std::string path;
    if (path.empty()) {
        std::string text = "// generated\nfield amount pic 9(7).99\nfield n pic 9(5)\nfield cust pic x(20)\n";
        int lines = 4;
        // Four header lines are already counted, and each pass adds one procedure line and eleven
        // body lines. (100000 - 4) / 12 is exactly 8333, so the text ends on a whole procedure.
        // With a body of another length the break below could cut the last one inside its open
        // while.
        for (int k = 0; lines < LINES; ++k) {
            const char* body[] = {
                "  // count to ten and add up the even steps",
                "  set n = 0",
                "  while n < 10",
                "    set n = n + 1",
                "    if n % 2 = 0 and cust = 'abc'",
                "      set amount = amount + n * 1.5",
                "    else",
                "      set amount = amount - 1",
                "    end-if",
                "  end-while",
                "",
            };
            text += "procedure p" + std::to_string(k) + "\n";
            ++lines;
            for (const char* l : body) {
                if (lines >= LINES) break;
                text += l;
                text += '\n';
                ++lines;
            }
        }
        path = dir.write("big.spl", text);
    }
    return path;
}

// Sink for diagnostics, so that printing is not timed; failure is judged by diag_errors instead.
void no_output(const char*) {}

void BM_CompileInProcess(benchmark::State& state) {
    const std::string& path = source_path();
    diag_out = no_output;
    diag_set_listing(nullptr);
    copts.line_mode = true;
    copts.no_dict = true;
    for (auto _ : state) {
        diag_reset_file();
        if (open_source(path.c_str()) != 0) state.SkipWithError("cannot open the source");
        compile_program();
        close_source();
        if (diag_errors) state.SkipWithError("the generated source did not compile");
        benchmark::DoNotOptimize(op_break());
    }
    state.SetItemsProcessed(state.iterations() * LINES);
    state.SetLabel("items = source lines");
}
BENCHMARK(BM_CompileInProcess)->Unit(benchmark::kMillisecond);

void BM_CompileProgram(benchmark::State& state) {
    const std::string& path = source_path();
    // Resolved from the running binary, not the working directory, so the benchmark can be started
    // from anywhere.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../tree/bin/tvxcompile";
    if (!std::filesystem::exists(exe)) {
        state.SkipWithError("tvxcompile is not built beside the benchmarks");
        return;
    }
    std::string cmd = "'";
    cmd += exe.string();
    cmd += "' -l -n '";
    cmd += path;
    cmd += "' >/dev/null 2>&1";
    for (auto _ : state) {
        // The timed span also covers the shell that std::system starts for the command.
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("tvxcompile failed");
    }
    state.SetItemsProcessed(state.iterations() * LINES);
    state.SetLabel("items = source lines");
}
// The work happens in a child process, whose processor time is not counted as this one's, so the
// rate has to come from wall time.
BENCHMARK(BM_CompileProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench_main(argc, argv); }
