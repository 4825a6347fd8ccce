// The query runner's program hooks: every end of the program, normal or fatal, goes through
// tidy_up, which removes the work files and ends the process with the code.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxquery/exec.h"
#include "tools/tvxquery/messages.h"
#include "tools/tvxquery/run.h"

void tidy_up(int code) {
    if (qstate.tidying) std::_Exit(code & 0xFF);
    qstate.tidying = true;
    runner_cleanup(qrun, qstate);
    executor_cleanup();
    const query_header* h = qstate.program;
    if (qstate.status_window && runner_shows_status(qrun)) {
        bool reads_only = h && !(h->h_flags & (QH_INSERT | QH_UPDATE | QH_DELETE));
        if (code == 0 && qrun.output_mode == OUT_SPOOL && !qstate.batch_submitted && !qrun.check_only && reads_only) {
            char text[256];
            std::snprintf(text, sizeof text, "*** %s ***", msg_text(QM_COMPLETED));
            int row = qstate.status_window->height_c >= 20 ? qstate.status_window->height_c : 20;
            win_print(qstate.status_window, 0, row - 1, 27, text);
        }
        if (!qrun.no_final_wait && qrun.output_mode != OUT_VIEW) win_wait_ok(qstate.status_window);
    }
    scr_close();
    io_shutdown();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code & 0xFF);
}

void io_error(const char* operation, const unsigned char* descriptor, int status, int show_key) {
    for (const std::string& line : io_error_lines(operation, descriptor, status, show_key != 0))
        runner_message("%s", line.c_str());
    tidy_up(-1);
}

namespace {
void show_formatted(const char* fmt, va_list ap) {
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, ap);
    runner_message("%s", text);
}
}  // namespace

void fatal_msg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    show_formatted(fmt, ap);
    va_end(ap);
    tidy_up(-1);
}

void fatal_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    show_formatted(fmt, ap);
    va_end(ap);
    tidy_up(-1);
}

int free_one_file() { return -1; }

void load_msg_block(int number) {
    if (number >= 10000) load_msg_file(number, query_msg_table, query_msg_count);
    else load_msg_file(number, msg_shared_table, msg_shared_count);
}

// The keys of the key dispatcher that the runner does not serve.
int customise_screen() { return 0; }
int session_info() { return 0; }
int help_key_cmd() { return 0; }
int help_cmd() { return 0; }
int help_alt_cmd() { return 1; }
int run_quick_links(int) { return 0; }
int run_spooler() { return 0; }
