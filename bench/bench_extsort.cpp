// The external sort against in-memory sorts of the same 32-byte keys, and against the coreutils
// `sort` program on a file of the same records.
//
// In memory: std::sort (record number breaking ties) and std::stable_sort order the record
// numbers by key. Ten million records arriving in ascending order take the external sort's
// ascending bypass (each key is fetched once and the record number goes straight to the result
// file); 100,000 records in random order are sorted in runs of about 937 keys and merged k ways.
//
// On a file: 100,000 fixed-length lines (the 32-byte key, then the record number), sorted by
// `LC_ALL=C sort -s -k1,1 -o out in` as a whole process, against reading the same file,
// sorting it with the external sort and writing the lines in order to a file.
//
// Every side's order is checked against a stable sort of the keys (the files byte for byte);
// a difference fails the benchmark.
#include <benchmark/benchmark.h>

#include "bench/bench_install.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "foundation/extsort.h"

extern char** environ;

namespace {

constexpr int key_size = 32;
constexpr int line_size = 64;  // key, record number, newline
const char* key_base = nullptr;  // record i's key at i * key_stride
size_t key_stride = key_size;
int record_count = 0;

std::vector<char> keys;
std::string work_dir;

int fetch(int rec, char* key) {
    if (rec < 0 || rec >= record_count) return 0;
    std::memcpy(key, key_base + static_cast<size_t>(rec) * key_stride, key_size);
    return key_size;
}

int compare(const char* a, const char* b) { return std::memcmp(a, b, key_size); }

const char* key_of(int rec) { return key_base + static_cast<size_t>(rec) * key_stride; }

void make_keys(int n, bool ascending) {
    record_count = n;
    keys.assign(static_cast<size_t>(n) * key_size, ' ');
    std::mt19937 rng(5);
    for (int i = 0; i < n; ++i) {
        unsigned v = ascending ? static_cast<unsigned>(i) : static_cast<unsigned>(rng());
        char digits[16];
        std::snprintf(digits, sizeof digits, "%010u", v);
        std::memcpy(&keys[static_cast<size_t>(i) * key_size], digits, 10);
    }
    key_base = keys.data();
    key_stride = key_size;
}

// The record numbers in key order, equal keys in record order.
std::vector<int> stable_order() {
    std::vector<int> order(record_count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [](int a, int b) { return compare(key_of(a), key_of(b)) < 0; });
    return order;
}

void check(benchmark::State& state, const std::vector<int>& got, const std::vector<int>& want) {
    if (got != want) state.SkipWithError("the order differs from a stable sort of the keys");
}

void BM_sort_file(benchmark::State& state) {
    make_keys(static_cast<int>(state.range(0)), state.range(1));
    std::vector<int> want = stable_order();
    std::vector<int> got;
    for (auto _ : state) {
        got.clear();
        got.reserve(record_count);
        sort_file(key_size, 0, fetch, compare);
        for (int r; (r = sort_next()) != -1;) got.push_back(r);
        sort_cleanup();
    }
    check(state, got, want);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A standard-library sort of the record numbers by key, against the same stable order.
template <class Sort>
void std_order(benchmark::State& state, Sort sort) {
    make_keys(static_cast<int>(state.range(0)), state.range(1));
    std::vector<int> want = stable_order();
    std::vector<int> order;
    for (auto _ : state) {
        order.resize(record_count);
        std::iota(order.begin(), order.end(), 0);
        sort(order);
        benchmark::DoNotOptimize(order.data());
    }
    check(state, order, want);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_std_sort(benchmark::State& state) {
    std_order(state, [](std::vector<int>& order) {
        std::sort(order.begin(), order.end(), [](int a, int b) {
            int c = compare(key_of(a), key_of(b));
            return c < 0 || (c == 0 && a < b);
        });
    });
}

void BM_std_stable_sort(benchmark::State& state) {
    std_order(state, [](std::vector<int>& order) {
        std::stable_sort(order.begin(), order.end(),
                         [](int a, int b) { return compare(key_of(a), key_of(b)) < 0; });
    });
}

// Arguments: record count, 1 = ascending input, 0 = random input. The short cases run ten
// times, so that one slow run on a busy machine weighs less.
BENCHMARK(BM_sort_file)->Args({10000000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_std_sort)->Args({10000000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_std_stable_sort)->Args({10000000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_sort_file)->Args({100000, 0})->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_std_sort)->Args({100000, 0})->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_std_stable_sort)->Args({100000, 0})->Unit(benchmark::kMillisecond)->Iterations(10);

// The records as a file of fixed-length lines, and the same file in stable key order.
std::string lines_in, lines_want;

void make_lines(int n) {
    make_keys(n, false);
    std::string text(static_cast<size_t>(n) * line_size, ' ');
    for (int i = 0; i < n; ++i) {
        char* line = &text[static_cast<size_t>(i) * line_size];
        std::memcpy(line, key_of(i), key_size);
        std::snprintf(line + key_size, line_size - key_size, "%031d", i);
        line[line_size - 1] = '\n';
    }
    std::vector<int> order = stable_order();
    lines_want.clear();
    for (int r : order) lines_want.append(text, static_cast<size_t>(r) * line_size, line_size);
    lines_in = work_dir + "/records.txt";
    std::ofstream(lines_in, std::ios::binary) << text;
}

std::string read_file(const std::string& name) {
    std::string text;
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        text.resize(static_cast<size_t>(std::ftell(f)));
        std::rewind(f);
        if (std::fread(text.data(), 1, text.size(), f) != text.size()) text.clear();
        std::fclose(f);
    }
    return text;
}

void BM_sort_file_lines(benchmark::State& state) {
    make_lines(static_cast<int>(state.range(0)));
    std::string out_name = work_dir + "/extsort.out";
    for (auto _ : state) {
        std::string text = read_file(lines_in);
        key_base = text.data();
        key_stride = line_size;
        record_count = static_cast<int>(text.size() / line_size);
        sort_file(key_size, 0, fetch, compare);
        FILE* out = std::fopen(out_name.c_str(), "wb");
        for (int r; (r = sort_next()) != -1;)
            std::fwrite(text.data() + static_cast<size_t>(r) * line_size, line_size, 1, out);
        std::fclose(out);
        sort_cleanup();
    }
    if (read_file(out_name) != lines_want) state.SkipWithError("the sorted file differs from a stable sort");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_coreutils_sort(benchmark::State& state) {
    make_lines(static_cast<int>(state.range(0)));
    std::string out_name = work_dir + "/coreutils.out";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG", 4) != 0) env.emplace_back(*e);
    env.emplace_back("LC_ALL=C");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string args[] = {"sort", "-s", "-k1,1", "-o", out_name, lines_in};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid;
        int status = 0;
        if (posix_spawnp(&pid, "sort", nullptr, nullptr, argv.data(), envp.data()) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("sort did not run");
            return;
        }
    }
    if (read_file(out_name) != lines_want) state.SkipWithError("sort's file differs from a stable sort");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_sort_file_lines)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_coreutils_sort)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    bench_install();
    char dir[] = "/tmp/tvxbenchXXXXXX";  // the work files go to a private folder
    if (!mkdtemp(dir)) return 1;
    work_dir = dir;
    setenv("TEMP", dir, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* f : {"records.txt", "extsort.out", "coreutils.out"}) unlink((work_dir + "/" + f).c_str());
    rmdir(dir);
    return 0;
}
