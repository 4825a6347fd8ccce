// The start of every benchmark program: the libraries' services installed as the programs
// install them (the engine's for the record layer, the compiler's for the expression compiler).
#pragma once

#include "compiler/init.h"
#include "engine/init.h"

inline void bench_install() {
    engine_init();
    compiler_init();
}
