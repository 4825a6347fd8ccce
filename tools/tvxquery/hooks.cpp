// The query runner's program hooks: every end of the program, normal or fatal, goes through
// tidy_up, which removes the work files and ends the process with the code.
#include "tools/tvxquery/hooks.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxquery/exec.h"
#include "tools/tvxquery/messages.h"
#include "tools/tvxquery/run.h"

namespace {

void end_query(int code) {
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
    exit_program(code);
}

// The I/O error screen's lines: operation, object, file, version and status.
void show_file_error(const char* operation, const unsigned char* descriptor, int status, int show_key) {
    for (const std::string& line : io_error_lines(operation, descriptor, status, show_key != 0))
        runner_message("%s", line.c_str());
}

}  // namespace

void install_program_hooks() {
    program_hooks hooks = program_hooks_common(end_query, [](const char* text) { runner_message("%s", text); });
    hooks.report_file_error = show_file_error;
    program_hooks_install(hooks);
    key_commands_install(key_commands_none());
}
