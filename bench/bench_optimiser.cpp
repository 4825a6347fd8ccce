// The query optimiser's search for the extraction order: the exact search, which scores every
// order (8! = 40,320 orders at eight objects), beside the greedy search that plans larger FROM
// lists (one order grown per first object). Both plan a chain of objects joined key to key
// (tests/tools/tvxquery/chain_query.h); the twelve-object plan must take well under a second
// (scoring all 12! = 479 million orders would not end in any useful time).
//
// Measured on the shared build machine (RelWithDebInfo, load about 35): exact search 0.08 ms at
// six objects and 5.2 ms at eight; greedy search 0.02 ms at eight, 0.07 ms at twelve, 0.3 ms at
// twenty-four.
#include <benchmark/benchmark.h>

#include "bench/bench_install.h"
#include "tests/tools/tvxquery/chain_query.h"
#include "tools/tvxquery/optimise.h"

namespace {

void exact_search(benchmark::State& state) {
    query_header* h = chain_query(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(choose_plan(h, 1));
}
BENCHMARK(exact_search)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

void greedy_search(benchmark::State& state) {
    query_header* h = chain_query(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(choose_plan(h, 0));
}
BENCHMARK(greedy_search)->Arg(8)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);

// What a query of twelve objects gets: the rule picks the greedy search above eight objects.
void twelve_objects_planned(benchmark::State& state) {
    query_header* h = chain_query(12);
    for (auto _ : state) benchmark::DoNotOptimize(choose_plan(h, -1));
}
BENCHMARK(twelve_objects_planned)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_main(argc, argv); }
