// The main of a benchmark of the terminal window: the test programs' hooks, the toolkit on its
// offscreen platform, the screen started, then the benchmarks the program registered.
#pragma once

#include "bench/bench_install.h"
#include "screen/init.h"
#include "tests/support/support.h"

#include <QApplication>

inline int bench_gui_main(int argc, char** argv) {
    install_test_hooks();
    install_test_key_commands();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    screen_init();
    return bench_run(argc, argv);
}
