// Compile speed in source lines per second on a generated program of 100,000 lines of ordinary
// statements (tests/compiler/big_source.h: procedures with parameters and a result, SET with
// arithmetic, IF/ELSE with AND and OR, FOR and WHILE, a built-in, calls, comments), against
// `luac5.4 -p` on the same program written in Lua:
//   - BM_CompileInProcess: the front end and dispatcher in this process on the source as it is;
//   - BM_CompileProgram: the whole tvxcompile run of the install tree (the preprocessor tvxmacro
//     as its child, compile and table write);
//   - BM_LuacParse: the whole luac5.4 -p run on the Lua program;
// and at the end both whole runs in turn (nine rounds, each side's median), their lines per
// second and the ratio tvxcompile / luac5.4 (1.0: as many lines a second as luac).
//
// Measured on the shared build machine (RelWithDebInfo build; the machine's load moves the times
// by half, so instruction counts from callgrind are given beside them).
// Before the work on speed (the program then had 7 global fields): tvxcompile 0.75-0.92 s
// (109,000-133,000 lines/s), luac5.4 0.06-0.07 s (1.5 million lines/s): ratio about 0.08.
// perf: 60% of the run in the look-up of procedure names (find_proc and is_known_proc walked
// the whole entry list, comparing names, for every DO and every heading), then the lexer's
// getc per character, its binary search of the keyword table for every word, the walk of the
// mode list for every field name of an expression, and tvxmacro (about 10%).
// With the 200 more global fields of today's program the old compiler takes 2.1-2.9 s (each name
// the field cache of 10 does not hold walked the global list too): callgrind 3,078 million
// instructions in tvxcompile and 382 million in tvxmacro, against luac5.4's 304 million.
//
// After (each step its own commit): procedure names through an index beside the entry list
// (order kept: the table's bytes are golden-tested), tvxmacro reading its source in blocks and
// writing lines that it would only copy whole, the lexer reading the preprocessed text a line
// at a time through its 512-byte buffer with a remembered keyword look-up, op_addr in line, the
// modes and the global fields through indexes of their first names, whole numbers without
// strtod, names compared on their first character in line. callgrind: tvxcompile 317 million
// instructions, tvxmacro 72 million, the programs' starts about 4 million; luac5.4 304 million.
// Whole runs, medians of 9 in turn (the last build, three runs of this benchmark):
//   load 39: tvxcompile 129.3 ms (773,640 lines/s), luac5.4 76.3 ms (1.31 million): 0.59
//   load 39: tvxcompile 130.9 ms (764,111 lines/s), luac5.4 82.8 ms (1.21 million): 0.63
//   load 37: tvxcompile 100.8 ms (992,378 lines/s), luac5.4 73.2 ms (1.37 million): 0.73
// (earlier runs of the day, a step before: 0.53 at load 48, 0.58 at load 30, 0.65 at load 62).
// Where the time goes now (perf, whole run): tvxcompile's own code 41% (the lexer's gettok 9%,
// then the expression compiler, the dispatcher, genop and the field look-ups, none above 3%),
// its libc calls 17% (memcmp and strncmp of names, memset of new records), its kernel time
// 16% (the preprocessed text read in 512-byte blocks, the page faults of the 4 MB operation
// area, the table written); tvxmacro 24%, of which 10% kernel (its output written in 512-byte
// blocks, the preprocessor's block size; about 10 ms of the run) and 11% its own
// code (the copy of plain lines and the macro table's look-up of every name).
//
// Lua comes from Debian: `make bench` installs the package lua5.4 when it is missing.
#include <benchmark/benchmark.h>

#include "bench/bench_install.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/driver.h"
#include "compiler/program.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "tests/compiler/big_source.h"
#include "tests/support/support.h"

extern char** environ;

namespace {

constexpr int LINES = 100000;

struct sources {
    temp_dir dir;
    big_source text = make_big_source(LINES);
    std::string spl, lua;
    sources() {
        spl = dir.write("big.spl", text.spl);
        lua = dir.write("big.lua", text.lua);
    }
};

const sources& src() {
    static sources s;
    return s;
}

std::string tvxcompile_path() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../tree/bin/tvxcompile").string();
}

// Runs a program with its output thrown away, in `dir`; its exit status (-1: not run).
int run_quiet(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> compile_cmd() { return {tvxcompile_path(), "-l", "-n", "big.spl"}; }
std::vector<std::string> luac_cmd() { return {"luac5.4", "-p", "big.lua"}; }

// Seconds of one whole run; negative when it failed.
double timed(const std::vector<std::string>& args) {
    auto start = std::chrono::steady_clock::now();
    int rc = run_quiet(args, src().dir.str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? s : -1;
}

void no_output(const char*) {}

void BM_CompileInProcess(benchmark::State& state) {
    const std::string& path = src().spl;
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
    state.SetItemsProcessed(state.iterations() * src().text.spl_lines);
    state.SetLabel("items = source lines");
}
BENCHMARK(BM_CompileInProcess)->Unit(benchmark::kMillisecond);

void run_whole(benchmark::State& state, const std::vector<std::string>& args, int lines) {
    for (auto _ : state) {
        double s = timed(args);
        if (s < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(s);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetLabel("items = source lines");
}

void BM_CompileProgram(benchmark::State& state) {
    if (!std::filesystem::exists(tvxcompile_path())) {
        state.SkipWithError("tvxcompile is not built beside the benchmarks");
        return;
    }
    run_whole(state, compile_cmd(), src().text.spl_lines);
}
BENCHMARK(BM_CompileProgram)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LuacParse(benchmark::State& state) { run_whole(state, luac_cmd(), src().text.lua_lines); }
BENCHMARK(BM_LuacParse)->Unit(benchmark::kMillisecond)->UseManualTime();

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Both whole runs in turn, nine rounds: the medians, lines per second and their ratio.
void compare_with_luac() {
    std::vector<double> tvx, luac;
    for (int round = 0; round < 9; ++round) {
        double a = timed(compile_cmd()), b = timed(luac_cmd());
        if (a < 0 || b < 0) {
            std::printf("compile speed: tvxcompile or luac5.4 failed (apt-get install lua5.4)\n");
            return;
        }
        tvx.push_back(a);
        luac.push_back(b);
    }
    double t = median(tvx), l = median(luac);
    double tvx_rate = src().text.spl_lines / t, luac_rate = src().text.lua_lines / l;
    std::printf("compile speed, medians of 9 whole runs in turn:\n");
    std::printf("  tvxcompile -l -n  %7.1f ms  %10.0f lines/s\n", t * 1000, tvx_rate);
    std::printf("  luac5.4 -p        %7.1f ms  %10.0f lines/s\n", l * 1000, luac_rate);
    std::printf("  ratio (tvxcompile lines/s over luac5.4's): %.2f\n", tvx_rate / luac_rate);
}

}  // namespace

int main(int argc, char** argv) {
    bench_install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compare_with_luac();
    return 0;
}
