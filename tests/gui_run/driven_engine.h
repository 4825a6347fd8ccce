// The start of the test drivers of tvxrun: the engine program in the Qt main frame, with the
// driver's own main routine, which sets up its driving and then runs the engine.
#pragma once

#include "engine/exit.h"
#include "engine/tvxrun/hooks.h"
#include "shell/app.h"

[[noreturn]] inline void run_driven_engine(int argc, char** argv, int (*main_routine)(int, char**)) {
    start_engine_program();
    shell_run(argc, argv, main_routine, gui_abort);
}
