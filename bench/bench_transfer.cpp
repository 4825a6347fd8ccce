// tvxtransfer against the sqlite3 command-line program on the same table of 10^6 records:
// the copy utility unloads the table to an unload file and loads it back (-x, then -l -t),
// sqlite3 writes the table with .dump and reads the dump into a fresh database with .read.
// Both run as programs, as a user would run them; the rows per second of each are reported.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/dict.h"
#include "files/init.h"
#include "foundation/install.h"
#include "foundation/value.h"
#include "tests/files/dict_support.h"
#include "tests/support/support.h"

namespace {

// Read once at program start; without the variable a million records. The same number sizes the
// input file and both rows-per-second counters, so a smaller trial run still reports a true rate.
const long ROWS = std::getenv("TVX_BENCH_ROWS") ? std::atol(std::getenv("TVX_BENCH_ROWS")) : 1000000;
// The terms do not overlap: 9 << 5 is 0x120, so the word is 0x2520. The custno field and the
// record's offsets both take their size from it.
const int N4 = 0x2000 | 9 << 5 | 0x0400;

// Members are initialised in the order declared, and work and dict are built from root, so root
// has to stay first.
struct fixture {
    temp_dir root;
    std::filesystem::path work = root.path() / "work";
    std::string dict = (root.path() / "dict").string() + "/d_";

    // A failure aborts the program, as no benchmark state is at hand to report it to. The
    // environment variables set here are also inherited by the programs that run() starts.
    fixture() {
        namespace fs = std::filesystem;
        fs::create_directories(root.path() / "lib");
        fs::create_directories(root.path() / "dict");
        fs::create_directories(work);
        setenv("TALVEX", root.str().c_str(), 1);
        setenv("TVXDATABASE", "@work", 1);
        setenv("TVXDICT", dict.c_str(), 1);
        unsetenv("TVXDBENGINE");
        install_root();
        std::string user = getenv("USER") ? getenv("USER") : "root";
        root.write("lib/tvxuser", user + ":9:N::Bench::A:::0:\nroot:9:N::Bench::A:::0:\n");
        dict_content c;
        const int amount = 0x2000 | 0x0400 | 6 << 5 | 2;
        // The record is laid out without gaps: custno at 0, cname at n, amount at n + 24, n + 24 +
        // a bytes in all. The object's length and the member offsets below must follow a change in
        // any field's size.
        const int n = fld_size_bytes(N4), a = fld_size_bytes(amount);
        c.objects = {{"cust", 1, n + 24 + a, (work / "cust").string(), 'I', ' '}};
        c.fields = {{"custno", 1, N4, -1, 'N', 1, ""}, {"cname", 2, 24, -1, 'A', 1, ""},
                    {"amount", 3, amount, -1, 'N', 1, ""}};
        c.members = {{1, 1, 0}, {1, 2, n}, {1, 3, n + 24}};
        c.keys = {{1, 1, 0, {{1, false}}}};
        if (c.make(dict) != 0) std::abort();
        close_dictionaries();
        std::ofstream in(work / "in.txt", std::ios::binary);
        // Record 1234 becomes "1234|Customer 1234|234.25" and a CR LF; binary mode keeps the two
        // end bytes as written.
        for (long i = 1; i <= ROWS; ++i) in << i << "|Customer " << i << "|" << (i % 1000) << ".25\r\n";
        // Closing flushes the stream; tvxtransfer is a separate process and would otherwise read a
        // file with its tail missing.
        in.close();
        if (run(TVX_BIN_DIR "/tvxtransfer", {"-b", "-c", "10000", "-", "in.txt", "cust"}, (work / "load.out").string()) != 0) {
            std::fprintf(stderr, "loading the fixture failed:\n%s\n", read_file((work / "load.out").string()).c_str());
            if (std::getenv("TVX_BENCH_KEEP")) std::system(("cp -r " + work.string() + " /tmp/copy_bench_work").c_str());
            std::abort();
        }
    }
    // Runs a program in the work directory and waits for it. Returns its exit status, 126 when the
    // directory cannot be entered, 127 when the program cannot be started, or -1 when a signal
    // ended it. Only standard output is redirected, so error messages still reach the terminal.
    int run(const std::string& program, const std::vector<std::string>& args, const std::string& out = "") {
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(work.c_str()) != 0) _exit(126);
            std::freopen(out.empty() ? "/dev/null" : out.c_str(), "w", stdout);
            std::vector<const char*> argv{program.c_str()};
            for (const std::string& a : args) argv.push_back(a.c_str());
            argv.push_back(nullptr);
            execvp(program.c_str(), const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Built on the first call, which both benchmarks make ahead of their timed loops, so loading the
// table is not measured. They share one table: sqlite3 dumps it as the unload and load before it
// left it.
fixture& data() {
    static fixture f;
    return f;
}

void BM_tvxtransfer_unload_load(benchmark::State& state) {
    fixture& f = data();
    for (auto _ : state) {
        if (f.run(TVX_BIN_DIR "/tvxtransfer", {"-b", "-c", "10000", "-x"}) != 0) state.SkipWithError("unload failed");
        if (f.run(TVX_BIN_DIR "/tvxtransfer", {"-b", "-c", "10000", "-l", "-t"}) != 0) state.SkipWithError("load failed");
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(ROWS), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_sqlite3_dump_read(benchmark::State& state) {
    fixture& f = data();
    std::string db = (f.root.path() / "data" / "work.db").string();
    std::string dump = (f.work / "dump.sql").string(), copy = (f.work / "copy.db").string();
    // Checked ahead of the loop so that a missing program gives a clear message instead of exit
    // status 127 from run().
    if (std::system("command -v sqlite3 >/dev/null") != 0) {
        state.SkipWithError("the sqlite3 command-line program is not installed");
        return;
    }
    for (auto _ : state) {
        // The dump creates its table, which would fail in a database that already has it. Removing
        // a file that does not exist is no error.
        std::filesystem::remove(copy);
        if (f.run("sqlite3", {db, ".dump"}, dump) != 0) state.SkipWithError("dump failed");
        if (f.run("sqlite3", {copy, ".read " + dump}) != 0) state.SkipWithError("read failed");
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(ROWS), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Real time is needed because the work happens in child processes, whose processor time is not in
// this process's own.
BENCHMARK(BM_tvxtransfer_unload_load)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_sqlite3_dump_read)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
int main(int argc, char** argv) {
    files_init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
