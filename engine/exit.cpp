// Signal handling and the ordered end of the engine.
#include "engine/exit.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/debug.h"
#include "engine/call.h"
#include "engine/errors.h"
#include "engine/procedure.h"
#include "engine/run_stats.h"
#include "engine/loader.h"
#include "engine/prog_ctx.h"
#include "engine/screen_calls.h"
#include "engine/start.h"
#include "records/select.h"
#include "files/srv.h"
#include "foundation/alarm.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/signals.h"
#include "foundation/user.h"
#include "records/obj_close.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "screen/scrctl.h"
#include "screen/state.h"

int16_t tidy_entered = 0;
int16_t tidy_phase = 0;
int16_t recovery_allowed = 1;
int last_term_signal = 0;
int16_t prog_exit_status = 0;
char opt_exit_file[260] = "";
int16_t opt_batch = 0;
int32_t abort_prompt_open = 0;

namespace {

// What the fault report needs, prepared while it is safe to: the two places of "error.log" and
// the local time's offset from UTC.
char fault_log[2][TVX_PATH_MAX + 16];
long fault_utc_offset = 0;
// The stack the fault handler runs on, so that a program whose calls exhausted the machine
// stack is still reported.
alignas(16) unsigned char fault_stack[64 * 1024];

// A text built without the heap or stdio, for the fault report.
struct safe_text {
    char bytes[2048];
    size_t n = 0;
    void add(const char* s, size_t max = 2048) {
        for (size_t i = 0; i < max && s[i] && n + 1 < sizeof bytes; ++i) bytes[n++] = s[i];
    }
    void number(long v, int width = 0) {
        char digits[24];
        int k = 0;
        bool negative = v < 0;
        unsigned long u = negative ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        do {
            digits[k++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u && k < 20);
        while (k < width) digits[k++] = '0';
        if (negative) add("-");
        while (k) {
            char c[2] = {digits[--k], 0};
            add(c);
        }
    }
    // The time in the 24-character calendar form ("Sat Dec 26 21:37:43 2026").
    void calendar(long seconds) {
        static const char* days[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        long d = seconds / 86400, rest = seconds % 86400;
        if (rest < 0) rest += 86400, --d;
        add(days[((d % 7) + 7) % 7]);
        add(" ");
        // Civil date of the day number (days since 1970-01-01).
        long z = d + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
        long doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
        long day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
        long year = yoe + era * 400 + (month <= 2);
        add(months[month - 1]);
        add(day < 10 ? "  " : " ");
        number(day);
        add(" ");
        number(rest / 3600, 2);
        add(":");
        number(rest / 60 % 60, 2);
        add(":");
        number(rest % 60, 2);
        add(" ");
        number(year);
    }
};

void write_all(int fd, const char* text, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, text, n);
        if (w <= 0) return;
        text += w;
        n -= size_t(w);
    }
}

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
        if (stats_on()) stats_all_levels();
        for (proc_frame* f = cur_prog->stack; f;) {
            proc_frame* prev = f->previous;
            if (f->table && f->table != current_level) set_level(f->table);
            free_proc_frame(f);
            cur_prog->stack = prev;
            f = prev;
        }
        cur_frame = nullptr;
        set_level(cur_prog);
        // A level made by CALL goes back to its call, which goes on in the calling program.
        if (cur_prog->caller && fault_state == 0 && recovery_allowed) {
            report_in_progress = 0;
            tidy_entered = 0;
            prog_exit_status = -2;
            throw level_unwind{};
        }
        // A request of a server goes back to the server, which answers it and serves the next.
        if (!cur_prog->caller && fault_state == 0 && recovery_allowed && engine_as_server &&
            engine_as_server->recovering && engine_as_server->recovering()) {
            report_in_progress = 0;
            tidy_entered = 0;
            prog_exit_status = -2;
            throw server_unwind{};
        }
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
    debug_cleanup();
    unload_table(t);
}

void on_terminate(int sig) {
    interrupt_state = 1;
    scr_quiet = 1;
    last_term_signal = sig;
    on_signal(sig);
}

// A fault (segmentation violation, floating-point or illegal-instruction trap) is handled in
// the signal handler itself: the instruction cannot be resumed, and memory, the heap or stdio
// may be in the middle of a change. The report is therefore short and written with write()
// alone, to "error.log" and to standard error; the exit-status file gets -1; the process ends
// at once without the clean-up of tidy_up.
void on_fault(int sig) {
    if (fault_state && !rollback_in_progress) _exit(sig);
    fault_state = 1;
    if (!report_in_progress || rollback_in_progress) {
        report_in_progress = 1;
        struct timespec now = {};
        clock_gettime(CLOCK_REALTIME, &now);
        safe_text head, body;
        head.add("================================================\n");
        head.add("USER: ");
        head.add(login_name, sizeof login_name);
        head.add(", TTY: , TIME: ");
        head.calendar(static_cast<long>(now.tv_sec) + fault_utc_offset);
        head.add("\n");
        body.add("***  PROGRAM ABNORMALLY TERMINATED  ***\n");
        body.add("TERMINATION SIGNAL: ");
        body.number(sig);
        body.add(sig == SIGFPE ? " (floating point exception)\n" : sig == SIGSEGV ? " (segmentation violation)\n" : " \n");
        if (cur_prog && cur_prog->table_path[0]) {
            body.add("PROGRAM ");
            body.add(cur_prog->table_path, sizeof cur_prog->table_path);
            body.add(":\n");
        }
        for (const char* path : fault_log) {
            int fd = path[0] ? open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : -1;
            if (fd < 0) continue;
            write_all(fd, head.bytes, head.n);
            write_all(fd, body.bytes, body.n);
            close(fd);
            break;
        }
        write_all(2, body.bytes, body.n);
    }
    struct stat st;
    if (opt_exit_file[0] && stat(opt_exit_file, &st) == 0 && st.st_size == 0) {
        int fd = open(opt_exit_file, O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd >= 0) {
            write_all(fd, "-1", 2);
            close(fd);
        }
    }
    _exit(255);
}

namespace {

// The interactive abort question. True when the program is to end: the user answered Y, or the
// screen has no room for the question; false when the program goes on where it was.
bool abort_confirmed() {
    int rows, cols;
    screen_extent(&rows, &cols);
    if (!scr_root || cols < 50) return true;
    scr_window* w = win_create(scr_root, 0x800, 3, 50, rows - 5, 14);
    if (!w) return true;
    abort_prompt_open = 1;
    status_clear();
    win_set_title(w, "");
    scr_beep();
    static const char question[] = "Really abort program [Y/N] ?";
    win_print(w, 0x20000, 1, 2, question);
    char answer[2] = "N";
    int entered = screen_run.ask_char(w, 1, 2 + int(sizeof question), answer,
                                            "Enter Y to ABORT program, N to CONTINUE");
    win_delete(w);
    if (entered <= 0 || (answer[0] != 'Y' && answer[0] != 'y')) {
        scr_update();
        abort_prompt_open = 0;
        return false;
    }
    return true;
}

}  // namespace

void on_signal(int sig) {
    if (fault_state && !rollback_in_progress) std::_Exit(sig);
    if (sig == SIGSEGV) fault_state = 1;
    if (sig == SIGINT && !batch_mode && !abort_prompt_open) {
        // A user-chosen sort of the screen's rows only stops, and the rows keep their order.
        if (sort_interruptible > 0) {
            sort_cancel = 1;
            scr_update();
            return;
        }
        if (!abort_confirmed()) return;
    }
    abort_prompt_open = 0;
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
    err_window_blank();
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
    std::snprintf(fault_log[0], sizeof fault_log[0], "%serror.log", tvx_net_lib_dir());
    std::snprintf(fault_log[1], sizeof fault_log[1], "%serror.log", tvx_lib_dir());
    time_t now = time(nullptr);
    struct tm local = {};
    if (localtime_r(&now, &local)) fault_utc_offset = local.tm_gmtoff;
    sig_catch(SIGINT, on_signal);
    stack_t alt = {};
    alt.ss_sp = fault_stack;
    alt.ss_size = sizeof fault_stack;
    bool on_alt = sigaltstack(&alt, nullptr) == 0;
    for (int sig : {SIGSEGV, SIGFPE, SIGILL}) {
        sig_catch(sig, on_fault);
        struct sigaction sa = {};
        if (on_alt && sigaction(sig, nullptr, &sa) == 0) {
            sa.sa_flags |= SA_ONSTACK;
            sigaction(sig, &sa, nullptr);
        }
    }
    sig_catch(SIGTERM, on_terminate);
    zero_division_handler(zero_divide);
}

