// Signals, abort and exit: the termination state, the signal handlers and the ordered phases
// of the engine's end.
#pragma once

#include <cstdint>

#include "foundation/signals.h"

extern int16_t tidy_entered;
extern int16_t tidy_phase;
extern int16_t recovery_allowed;
extern int last_term_signal;
extern int16_t prog_exit_status;
extern char opt_exit_file[260];    // option -r
extern int16_t opt_batch;
extern int32_t abort_prompt_open;  // the abort question is on screen

// The engine's end: phases 0 to 4, then the process exits with code.
[[noreturn]] void engine_tidy_up(int code);
void set_signals();
void on_signal(int sig);
// The handler of faults: a short report written with write() alone, then the end with -1.
[[noreturn]] void on_fault(int sig);
void on_terminate(int sig);
[[noreturn]] void gui_abort(int code);
void close_program_levels();
void free_op_table();
// A safe point of the interpreter: runs the work of signals noted since the last one.
inline void signal_safe_point() {
    if (sig_any_noted) sig_dispatch();
}
