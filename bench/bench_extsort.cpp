// The external sort against std::sort of the same 32-byte keys in memory.
// Ten million records arriving in ascending order take the sort's ascending bypass (each key is
// fetched once and the record number goes straight to the result file). Records in random order
// are merged run by run into the work files: each merge copies the whole result so far, so that
// case grows with the square of the number of runs (about 937 keys per run) and is measured on
// fewer records.
#include <benchmark/benchmark.h>

#include "bench/bench_install.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "foundation/extsort.h"

namespace {

constexpr int key_size = 32;
std::vector<char> keys;  // record i's key at i * key_size
int record_count = 0;

int fetch(int rec, char* key) {
    if (rec < 0 || rec >= record_count) return 0;
    std::memcpy(key, &keys[static_cast<size_t>(rec) * key_size], key_size);
    return key_size;
}

int compare(const char* a, const char* b) { return std::memcmp(a, b, key_size); }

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
}

void BM_sort_file(benchmark::State& state) {
    make_keys(static_cast<int>(state.range(0)), state.range(1));
    for (auto _ : state) {
        sort_file(key_size, 0, fetch, compare);
        long sum = 0;
        for (int r; (r = sort_next()) != -1;) sum += r;
        benchmark::DoNotOptimize(sum);
        sort_cleanup();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_std_sort(benchmark::State& state) {
    make_keys(static_cast<int>(state.range(0)), state.range(1));
    for (auto _ : state) {
        std::vector<int> order(record_count);
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [](int a, int b) {
            int c = compare(&keys[static_cast<size_t>(a) * key_size], &keys[static_cast<size_t>(b) * key_size]);
            return c < 0 || (c == 0 && a < b);
        });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Arguments: record count, 1 = ascending input, 0 = random input.
BENCHMARK(BM_sort_file)->Args({10000000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_std_sort)->Args({10000000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    bench_install();
    char dir[] = "/tmp/tvxbenchXXXXXX";  // the work files go to a private folder
    if (!mkdtemp(dir)) return 1;
    setenv("TEMP", dir, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rmdir(dir);
    return 0;
}
