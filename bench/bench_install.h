// The start of every benchmark program: the test programs' hooks and the libraries' services installed as the programs
// install them (the engine's for the record layer, the compiler's for the expression compiler).
#pragma once

#include <benchmark/benchmark.h>

#include "compiler/init.h"
#include "engine/init.h"
#include "tests/support/support.h"

inline void bench_install() {
    install_test_hooks();
    install_test_key_commands();
    engine_init();
    compiler_init();
}

// Runs the benchmarks the program registered.
inline int bench_run(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main of a benchmark program: the services installed, then the benchmarks it registered.
inline int bench_main(int argc, char** argv) {
    bench_install();
    return bench_run(argc, argv);
}
