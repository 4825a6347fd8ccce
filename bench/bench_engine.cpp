// The interpreter against Lua 5.4: one 4GL procedure that sums 1 to 10,000,000 with a FOR loop
// and a condition, compiled by tvxcompile and run by tvxrun -b, beside the same loop run by
// Debian's lua5.4; each is a whole program run, and the ratio of their times is printed.
//
// Measured on the shared build machine (Release, 10,000,000 passes, mean of 3 runs):
//   before the conversion shortcuts and the plain value chains: tvxrun 3.23 s, lua5.4 0.136 s (23.6x)
//   after:                                                      tvxrun 2.08 s, lua5.4 0.17 s (12x)
// (the machine was busier for the second figure; callgrind at 100,000 passes: 251 million
// instructions before, 177 million after). Still short of the goal of matching Lua: what remains
// is mostly the walk of the operation chains and the decoding of their big-endian slots.
//
// Lua comes from Debian: `make bench` installs the package lua5.4 when it is missing
// (apt-get install lua5.4). Without it the Lua side is skipped.
#include <benchmark/benchmark.h>

#include "bench/bench_install.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* const source_4gl =
    "procedure sum_to\n"
    "parameters n pic 9(9)\n"
    "returning acc pic 9(15)\n"
    "local field i pic 9(9)\n"
    "  set acc = 0\n"
    "  for i = 1 to n\n"
    "    if i % 3 <> 1 then\n"
    "      set acc += i\n"
    "    end-if\n"
    "  end-for\n"
    "end-procedure\n";

const char* const source_lua =
    "local n = tonumber(arg[1])\n"
    "local acc = 0\n"
    "for i = 1, n do\n"
    "  if i % 3 ~= 1 then\n"
    "    acc = acc + i\n"
    "  end\n"
    "end\n"
    "print(string.format('%d', acc))\n";

const char* const count = "10000000";
const char* const expected = "33333333333333";

struct setup {
    fs::path dir;
    std::string talvex;
    bool ok = false;
    setup() {
        char tmpl[] = "/tmp/tvxbenchXXXXXX";
        dir = mkdtemp(tmpl);
        fs::create_directories(dir / "root/lib");
        fs::create_symlink(TVX_BIN_DIR, dir / "root/bin");
        const char* user = std::getenv("USER");
        std::ofstream(dir / "root/lib/tvxuser") << (user ? user : "root") << ":5:N::Bench::A:::0:\nroot:5:N::Bench::A:::0:\n";
        std::ofstream(dir / "sum_to.spl") << source_4gl;
        std::ofstream(dir / "sum_to.lua") << source_lua;
        talvex = (dir / "root").string();
        ok = run("'" + talvex + "/bin/tvxcompile' -l -n sum_to.spl > /dev/null") == 0;
    }
    ~setup() { fs::remove_all(dir); }
    int run(const std::string& command) const {
        std::string full = "cd '" + dir.string() + "' && TALVEX='" + talvex + "' " + command;
        int status = std::system(full.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string read(const char* name) const {
        std::ifstream in(dir / name);
        std::string s;
        std::getline(in, s);
        return s;
    }
};

setup& env() {
    static setup s;
    return s;
}

double seconds_4gl = 0, seconds_lua = 0;

void run_timed(benchmark::State& state, const std::string& command, const char* out, double* total) {
    int runs = 0;
    double sum = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int rc = env().run(command);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        if (rc != 0 || env().read(out) != expected) {
            state.SkipWithError("wrong result");
            return;
        }
        sum += s;
        ++runs;
    }
    if (runs) *total = sum / runs;
}

void BM_tvxrun_sum(benchmark::State& state) {
    if (!env().ok) {
        state.SkipWithError("tvxcompile failed");
        return;
    }
    run_timed(state, "'" + env().talvex + "/bin/tvxrun' -b -p out4gl.txt sum_to " + count, "out4gl.txt",
              &seconds_4gl);
}

void BM_lua_sum(benchmark::State& state) {
    if (std::system("command -v lua5.4 > /dev/null") != 0) {
        state.SkipWithError("lua5.4 is not installed (apt-get install lua5.4)");
        return;
    }
    run_timed(state, std::string("lua5.4 sum_to.lua ") + count + " > outlua.txt", "outlua.txt", &seconds_lua);
}

BENCHMARK(BM_tvxrun_sum)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lua_sum)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench_install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (seconds_4gl > 0 && seconds_lua > 0)
        std::printf("tvxrun / lua5.4 time ratio: %.2f (tvxrun %.3f s, lua5.4 %.3f s)\n", seconds_4gl / seconds_lua,
                    seconds_4gl, seconds_lua);
    return 0;
}
