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
#include "tools/tvxquery/messages.h"
#include "tools/tvxquery/run.h"

namespace {

void end_query(int code) {
    if (qstate.tidying) std::_Exit(code & 0xFF);
    qstate.tidying = true;
    runner_cleanup(qrun, qstate);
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

}  // namespace

void install_program_hooks() {
    program_hooks_install(program_hooks_common(end_query, [](const char* text) { runner_message("%s", text); }));
    key_commands_install(key_commands_none());
}
