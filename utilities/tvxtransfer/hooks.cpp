// The data copy utility's program hooks: every end, normal or fatal, goes through tidy_up, which
// closes the dictionaries and the log, waits for OK where the run asks for it and ends the
// process with the run's status as the floor of the code.
#include "utilities/tvxtransfer/hooks.h"

#include <cstdio>
#include <cstdlib>

#include "files/dict.h"
#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/keys.h"
#include "records/obj_open.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "utilities/tvxtransfer/messages.h"
#include "utilities/tvxtransfer/run.h"

namespace {

void end_copy(int code) {
    if (cst.tidying) std::_Exit(code & 0xFF);
    cst.tidying = true;
    close_dictionaries();
    if (cst.log) {
        std::fclose(cst.log);
        cst.log = nullptr;
        if (!cst.log_name.empty()) copy_show("%s", msg_text(14103));
    }
    if (cst.screen_open) {
        if (code == 2 || cset.pause_mode != 2) copy_wait_ok();
        scr_close();
    }
    if (code >= 0 && code < cst.copy_status) code = cst.copy_status;
    io_shutdown();
    exit_program(code);
}

// A run-time error abandons the copy with its own message and status.
void abandon_copy(const char*) { abort_copy(1); }

}  // namespace

void install_program_hooks() {
    program_hooks hooks = program_hooks_common(end_copy, [](const char* text) { copy_print("%s", text); }, 2);
    hooks.report_run_error = abandon_copy;
    program_hooks_install(hooks);
    key_commands_install(key_commands_none());
}
