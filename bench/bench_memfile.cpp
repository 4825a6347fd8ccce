// Memory B-tree file against std::multimap on the same keys: inserts and keyed lookups per
// second on one million 20-byte records (a 4-byte binary key with duplicates allowed, then the
// record's serial number). The memory file keeps at most 400 records of this size in its cache
// and spills the rest to its work file, as it does in use. After the inserts both sides are
// read in order and checked against a stable sort of the keys (equal keys in insertion order).
#include <benchmark/benchmark.h>

#include "bench/bench_install.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <random>
#include <vector>

#include "files/io.h"
#include "foundation/op_image.h"
#include "records/memfile.h"
#include "tests/records/desc_image.h"

namespace {

constexpr int record_count = 1000000;
using record = std::array<char, 20>;

std::vector<int32_t> make_keys(bool ascending) {
    std::vector<int32_t> keys(record_count);
    std::mt19937 rng(42);
    for (int i = 0; i < record_count; ++i) keys[i] = ascending ? i : static_cast<int32_t>(rng() % (record_count * 4));
    return keys;
}

record make_record(int32_t key, int32_t serial = 0) {
    record r{};
    put_be32(r.data(), key);
    put_be32(r.data() + 4, serial);
    return r;
}

// (key, serial) in key order, equal keys in insertion order.
std::vector<std::pair<int32_t, int32_t>> stable_order(const std::vector<int32_t>& keys) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < static_cast<int32_t>(keys.size()); ++i) out.emplace_back(keys[i], i);
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return out;
}

struct memfile_bench {
    desc_image desc{20};
    int h = -1;
    memfile_bench() {
        uint32_t id = desc.int32(0);
        desc.key(1, 0, {{id, false}});
        op_table_base = desc.base();
        h = memfile_call(IO_OPEN, IOF_CREATE, 0, const_cast<char*>("bench"), 0, nullptr, 0, desc.obj(), 0);
    }
    ~memfile_bench() { memfile_close_all(1); }
    void insert(int32_t key, int32_t serial) {
        record r = make_record(key, serial);
        memfile_call(IO_WRITE, 0, h, r.data(), 20, nullptr, 0, nullptr, 0);
    }
    std::vector<std::pair<int32_t, int32_t>> in_order() {
        std::vector<std::pair<int32_t, int32_t>> out;
        record r{};
        if (memfile_call(IO_POSITION, IOF_FIRST, h, r.data(), 20, nullptr, 1, nullptr, 0) < 0) return out;
        while (memfile_call(IO_READ, IOF_NEXT, h, r.data(), 20, nullptr, 1, nullptr, 0) == 0)
            out.emplace_back(get_be32(r.data()), get_be32(r.data() + 4));
        return out;
    }
    bool lookup(int32_t key) {
        record r = make_record(key);
        return memfile_call(IO_READ, 0, h, r.data(), 20, nullptr, 1, nullptr, 0) == 0;
    }
};

void BM_memfile_insert(benchmark::State& state) {
    auto keys = make_keys(state.range(0));
    auto want = stable_order(keys);
    for (auto _ : state) {
        memfile_bench mf;
        for (int32_t i = 0; i < record_count; ++i) mf.insert(keys[i], i);
        state.PauseTiming();
        if (mf.in_order() != want) state.SkipWithError("the order differs from a stable sort of the keys");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * record_count);
}

void BM_multimap_insert(benchmark::State& state) {
    auto keys = make_keys(state.range(0));
    auto want = stable_order(keys);
    for (auto _ : state) {
        std::multimap<int32_t, record> m;
        for (int32_t i = 0; i < record_count; ++i) m.emplace(keys[i], make_record(keys[i], i));
        benchmark::DoNotOptimize(m.size());
        state.PauseTiming();
        std::vector<std::pair<int32_t, int32_t>> got;
        for (auto& [k, r] : m) got.emplace_back(k, get_be32(r.data() + 4));
        if (got != want) state.SkipWithError("the order differs from a stable sort of the keys");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * record_count);
}

void BM_memfile_lookup(benchmark::State& state) {
    auto keys = make_keys(state.range(0));
    memfile_bench mf;
    for (int32_t i = 0; i < record_count; ++i) mf.insert(keys[i], i);
    std::vector<int32_t> probes = keys;
    std::shuffle(probes.begin(), probes.end(), std::mt19937(1));
    for (auto _ : state) {
        long hits = 0;
        for (int32_t k : probes) hits += mf.lookup(k);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * record_count);
}

void BM_multimap_lookup(benchmark::State& state) {
    auto keys = make_keys(state.range(0));
    std::multimap<int32_t, record> m;
    for (int32_t k : keys) m.emplace(k, make_record(k));
    std::vector<int32_t> probes = keys;
    std::shuffle(probes.begin(), probes.end(), std::mt19937(1));
    for (auto _ : state) {
        long hits = 0;
        for (int32_t k : probes) {
            auto it = m.find(k);
            if (it != m.end()) hits += it->second[0] + 1;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * record_count);
}

// Argument: 0 = random keys, 1 = ascending keys (a sort file loaded in key order).
BENCHMARK(BM_memfile_insert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_multimap_insert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_memfile_lookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_multimap_lookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench_main(argc, argv); }
