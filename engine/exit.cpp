// Signal handling and the ordered end of the engine.
#include "engine/exit.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/errors.h"
#include "engine/loader.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt.h"
#include "files/srv.h"
#include "foundation/alarm.h"
#include "foundation/hooks.h"
#include "foundation/signals.h"
#include "records/obj_close.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "screen/state.h"

int16_t tidy_entered = 0;
int16_t tidy_phase = 0;
int16_t recovery_allowed = 1;
int last_term_signal = 0;
int16_t prog_exit_status = 0;
char opt_exit_file[260] = "";
int16_t opt_batch = 0;

namespace {

void write_exit_file(int code) {
    if (!opt_exit_file[0]) return;
    struct stat st;
    if (stat(opt_exit_file, &st) != 0 || st.st_size != 0) return;
    if (FILE* f = std::fopen(opt_exit_file, "w")) {
        std::fprintf(f, "%d", code);
        std::fclose(f);
    }
}

[[noreturn]] void phases_from(int phase, int code) {
    if (phase <= 1) {
        tidy_phase = 1;
        if (fault_state != -1) close_program_levels();
    }
    if (phase <= 2) tidy_phase = 2;  // the exit hook: nothing in the engine
    if (phase <= 3) {
        tidy_phase = 3;
        if (!io_interrupted) io_shutdown();
    }
    tidy_phase = 4;
    if (interrupt_state < 0) scr_quiet = 0;
    scr_close();
    write_exit_file(code);
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

void engine_tidy_up(int code) {
    if (tidy_entered) {
        if (tidy_phase >= 4) {
            std::fflush(nullptr);
            std::_Exit(code);
        }
        phases_from(tidy_phase + 1, code);
    }
    tidy_entered = 1;
    tidy_phase = 0;
    status_flush();
    if (cur_prog && fault_state != -1) {
        if (!current_level || !current_level->ops) set_level(cur_prog);
        for (proc_frame* f = cur_prog->stack; f;) {
            proc_frame* prev = f->previous;
            if (f->table && f->table != current_level) set_level(f->table);
            cur_prog->stack = prev;
            f = prev;
        }
        cur_frame = nullptr;
        set_level(cur_prog);
    }
    phases_from(1, code);
}

void close_program_levels() {
    prog_ctx* level = cur_prog;
    if (!level) return;
    if (!io_interrupted && !fault_state && level->ops) close_all_objects(1);
    for (prog_ctx* t = level->tables; t;) {
        prog_ctx* next = t->next_table;
        set_level(t);
        free_op_table();
        if (t != level) delete t;
        t = next;
    }
    level->tables = level;
    level->next_table = nullptr;
    level->running = nullptr;
    set_level(level);
}

void free_op_table() {
    prog_ctx* t = current_level;
    if (!t) return;
    unload_table(t);
}

void on_terminate(int sig) {
    interrupt_state = 1;
    scr_quiet = 1;
    last_term_signal = sig;
    on_signal(sig);
}

void on_signal(int sig) {
    if (fault_state && !rollback_in_progress) std::_Exit(sig);
    if (sig == SIGSEGV) fault_state = 1;
    alarm_seconds(0);
    if (report_in_progress && !rollback_in_progress) tidy_up(-1);
    report_in_progress = 1;
    if (sig == SIGTERM) {
        log_error(-1);
        tidy_up(15);
    }
    log_error(1);
    const char* what = sig == 2 ? "(keyboard interrupt)" : sig == 8 ? "(floating point exception)"
                     : sig == 11 ? "(segmentation violation)" : "";
    err_printf(0, "***  PROGRAM ABNORMALLY TERMINATED  ***\n");
    err_printf(0, "\n");
    err_printf(0, "TERMINATION SIGNAL: %d %s\n", sig, what);
    if (io_interrupted) err_printf(0, "Error in I/O call!\n");
    error_box();
}

void gui_abort(int code) {
    recovery_allowed = 0;
    on_signal(SIGTERM);
    tidy_up(code);
}

void set_signals() {
    sig_catch(SIGINT, on_signal);
    sig_catch(SIGSEGV, on_signal);
    sig_catch(SIGFPE, on_signal);
    sig_catch(SIGILL, on_signal);
    sig_catch(SIGTERM, on_terminate);
    div_zero_hook = zero_divide;
}

void signal_safe_point() { sig_dispatch(); }
