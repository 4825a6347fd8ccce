// Fuzz run of the compiler and the engine: mutated 4GL sources go through the real tvxcompile and,
// where they compile, through tvxrun -b. No run may crash, trip the sanitizers or end on a fault
// signal; a program that loops for ever is stopped and is not a failure.
//
// A short run is part of the test suite. TVX_FUZZ_SECONDS sets a longer one (a few minutes under the
// sanitizer build); TVX_FUZZ_SEED picks another first seed. A failing source is kept beside the test
// output with its seed, so that it can be replayed and then added to tests/engine/fuzz/.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/engine_run.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Sources the mutations start from: the examples, the engine's test programs and the kept
// regression inputs of earlier fuzz runs.
std::vector<std::string> corpus() {
    std::vector<std::string> texts;
    for (const char* dir : {TVX_EXAMPLES, TVX_TEST_DATA "/programs", TVX_TEST_DATA "/fuzz"}) {
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".spl") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) texts.push_back(read_file(f.string()));
    }
    return texts;
}

// Words and pieces a mutation may insert: statements, operators, limits and odd values.
const char* const pieces[] = {
    "for ", "to ", "down to ", "step ", "end-for\n", "while ", "end-while\n", "if ", "then\n", "else\n",
    "end-if\n", "set ", "+= ", "-= ", "*= ", "/= ", " + ", " - ", " * ", " / ", " % ", "(", ")", "[", "]",
    ",", "'", "\"", "'FR'", "in (1, 2, 3)", "in ('a', 'b')", "occurs 5 ", "occurs 0 ", "pic 9(7) ",
    "pic x(300) ", "pic s9(5)v99 ", "type date ", "local field ", "parameters ", "returning ", "do ",
    "procedure ", "end-procedure\n", "exit ", "switch ", "case ", "end-switch\n", "repeat\n", "until ",
    "end-repeat\n", "0", "-1", "999999999999999999", "65536", "2147483648", "1.5e300", "\n", " ", "\t",
    "screen ", "menu ", "mode ", "confirm ", "option ", "link ", "version-number ", "string ",
    "str-concat(", "abs(", "length(", "#define X 1\n", "#include \"nowhere.spl\"\n", "#if 1\n", "#endif\n",
};

std::string mutate(std::string s, std::mt19937& rng) {
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
    int steps = 1 + int(pick(4));
    for (int k = 0; k < steps; ++k) {
        size_t at = pick(s.size() + 1);
        switch (pick(7)) {
        case 0:  // one byte replaced
            if (!s.empty()) s[pick(s.size())] = char(32 + pick(95));
            break;
        case 1:  // a span removed
            if (at < s.size()) s.erase(at, 1 + pick(24));
            break;
        case 2:  // a piece inserted
            s.insert(at, pieces[pick(std::size(pieces))]);
            break;
        case 3: {  // a line repeated
            size_t b = s.rfind('\n', at ? at - 1 : 0);
            b = b == std::string::npos ? 0 : b + 1;
            size_t e = s.find('\n', b);
            if (e != std::string::npos) s.insert(b, s.substr(b, e - b + 1));
            break;
        }
        case 4:  // a number made extreme
            for (size_t i = at; i < s.size(); ++i)
                if (s[i] >= '0' && s[i] <= '9') {
                    s.insert(i, std::string(1 + pick(20), '9'));
                    break;
                }
            break;
        case 5:  // the rest cut off
            s.resize(at);
            break;
        default:  // a binary byte
            s.insert(at, 1, char(128 + pick(128)));
            break;
        }
    }
    return s;
}

// Mutations that mostly keep a source compiling, so that its run reaches the engine with odd
// values: a number made extreme or negative, a digit changed, a line repeated.
std::string mutate_values(std::string s, std::mt19937& rng) {
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
    for (int k = 0, steps = 1 + int(pick(3)); k < steps; ++k) {
        size_t at = pick(s.size() + 1), digit = s.find_first_of("0123456789", at);
        switch (pick(4)) {
        case 0:
            if (digit != std::string::npos) s.insert(digit, std::string(1 + pick(20), '9'));
            break;
        case 1:
            if (digit != std::string::npos) s[digit] = char('0' + pick(10));
            break;
        case 2:
            if (digit != std::string::npos && digit > 0 && s[digit - 1] == ' ') s.insert(digit, "-");
            break;
        default: {
            size_t b = s.rfind('\n', at ? at - 1 : 0);
            b = b == std::string::npos ? 0 : b + 1;
            size_t e = s.find('\n', b);
            if (e != std::string::npos) s.insert(b, s.substr(b, e - b + 1));
            break;
        }
        }
    }
    return s;
}

struct child_end {
    bool timed_out = false;
    bool signalled = false;
    int code = 0;
    std::string output;
};

// Runs argv in dir with TALVEX set, output to a file, killed after the time limit.
child_end run_child(const std::string& dir, const std::vector<std::string>& argv, int seconds) {
    std::string out = dir + "/child.out";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    child_end r;
    int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        r.code = -1;
        return r;
    }
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!r.timed_out) {
        r.signalled = WIFSIGNALED(status);
        r.code = r.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    }
    r.output = read_file(out);
    return r;
}

// What marks a run as a fault: a fault signal, a sanitizer report, or the engine's own report of
// a fault signal.
std::string fault_in(const child_end& r, const std::string& log) {
    if (r.timed_out) return "";
    if (r.signalled) return "ended by signal " + std::to_string(r.code);
    for (const char* mark : {"AddressSanitizer", "runtime error:", "TERMINATION SIGNAL: 11", "TERMINATION SIGNAL: 8",
                             "TERMINATION SIGNAL: 4", "TERMINATION SIGNAL: 7", "segmentation violation"})
        if (r.output.find(mark) != std::string::npos || log.find(mark) != std::string::npos)
            return std::string("reported \"") + mark + "\"";
    return "";
}

TEST(FuzzSpl, MutatedSourcesNeverCrashTheCompilerOrTheEngine) {
    const char* secs = getenv("TVX_FUZZ_SECONDS");
    const char* first = getenv("TVX_FUZZ_SEED");
    const double budget = secs ? atof(secs) : 8.0;
    const unsigned seed0 = first ? unsigned(strtoul(first, nullptr, 10)) : 20261226u;
    const int max_runs = secs ? 1 << 30 : 150;

    // Children report sanitizer findings on their output; leaks are not what this run looks for.
    scoped_env asan("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0");
    scoped_env ubsan("UBSAN_OPTIONS", "print_stacktrace=1");

    std::vector<std::string> all = corpus();
    ASSERT_FALSE(all.empty());
    engine_root root;
    const std::string dir = root.dir();
    const std::string bin = TVX_BIN_DIR;
    const std::string log = dir + "/../root/lib/error.log";
    scoped_env talvex("TALVEX", (dir + "/../root").c_str());
    scoped_env path("TVXPATH", "");
    // The sources that compile as they are (without a dictionary): mutations of the others stop
    // in the compiler's checks and reach no engine code.
    std::vector<std::string> texts;
    for (const std::string& text : all) {
        std::ofstream(dir + "/fz.spl", std::ios::binary | std::ios::trunc) << text;
        fs::remove(dir + "/fz.op6");
        run_child(dir, {bin + "/tvxcompile", "-l", "-n", "fz.spl"}, 20);
        if (fs::exists(dir + "/fz.op6")) texts.push_back(text);
    }
    ASSERT_FALSE(texts.empty());

    auto start = std::chrono::steady_clock::now();
    // Stages: mutated, compiled (the compiler wrote a table), ran to an end of its own, and
    // stopped at the time limit.
    int runs = 0, compiled = 0, ended = 0, stopped = 0, crashed = 0;
    for (; runs < max_runs; ++runs) {
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (spent.count() > budget) break;
        unsigned seed = seed0 + unsigned(runs);
        std::mt19937 rng(seed);
        const std::string& from = texts[rng() % texts.size()];
        std::string src = rng() % 2 ? mutate(from, rng) : mutate_values(from, rng);
        {
            std::ofstream f(dir + "/fz.spl", std::ios::binary | std::ios::trunc);
            f << src;
        }
        fs::remove(dir + "/fz.op6");
        fs::remove(log);
        // Without a dictionary (-n): the sources declare their own fields.
        child_end c = run_child(dir, {bin + "/tvxcompile", "-l", "-n", "fz.spl"}, 20);
        std::string why = fault_in(c, "");
        if (why.empty() && fs::exists(dir + "/fz.op6")) {
            ++compiled;
            child_end e = run_child(dir, {bin + "/tvxrun", "-b", "-p", "fz.out", "fz", "3", "7"}, 1);
            ++(e.timed_out ? stopped : ended);
            why = fault_in(e, read_file(log));
            if (!why.empty()) why = "tvxrun " + why + "\n" + e.output;
        } else if (!why.empty()) {
            why = "tvxcompile " + why + "\n" + c.output;
        }
        if (!why.empty()) {
            std::string keep = std::string(TVX_TREE) + "/../fuzz_spl_" + std::to_string(seed) + ".spl";
            std::ofstream(keep, std::ios::binary) << src;
            ++crashed;
            ADD_FAILURE() << "seed " << seed << ": " << why.substr(0, 4000) << "\nsource kept in " << keep;
        }
    }
    RecordProperty("runs", runs);
    RecordProperty("compiled", compiled);
    RecordProperty("ended", ended);
    std::printf("fuzz: %zu of %zu seed sources compile; %d mutated sources, %d compiled, %d ran to an end, %d stopped "
                "at the time limit, %d crashed\n",
                texts.size(), all.size(), runs, compiled, ended, stopped, crashed);
    EXPECT_GT(runs, 0);
    // A good share of the mutations keep a program that compiles (about three in ten over a
    // long run): a run where almost none does reaches no engine code. The bound leaves room for
    // the few dozen inputs of a short run under the sanitizer.
    EXPECT_GE(compiled * 10, runs) << "the mutated sources stop before the engine";
}

}  // namespace
