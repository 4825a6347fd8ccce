// The start of every benchmark program: the test programs' hooks and the libraries' services installed as the programs
// install them (the engine's for the record layer, the compiler's for the expression compiler).
#pragma once

#include <benchmark/benchmark.h>

#include "compiler/init.h"
#include "engine/init.h"
#include "foundation/install.h"
#include "tests/support/support.h"

#include <cstdlib>
#include <filesystem>

inline void bench_install() {
    install_test_hooks();
    install_test_key_commands();
    engine_init();
    compiler_init();
}

// A benchmark's own install root in dir (TALVEX, with its lib folder) and its SQLite database
// "bench" (TVXDATABASE).
inline void bench_site(const temp_dir& dir) {
    setenv("TALVEX", dir.str().c_str(), 1);
    setenv("TVXDATABASE", "@bench", 1);
    std::filesystem::create_directories(dir.path() / "lib");
    install_root();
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
