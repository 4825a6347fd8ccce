// The compiler's program hooks. tidy_up doubles as the error-recovery exit: with -1 while a source
// file is being compiled it returns to the per-file loop instead of ending the run.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "compiler/tvxcompile/hooks.h"

#include "compiler/driver.h"
#include "compiler/window.h"
#include "compiler/writer.h"
#include "files/dict.h"
#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/user.h"
#include "frontend/diag.h"
#include "frontend/lang_files.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "screen/state.h"

namespace {

void end_compile(int code) {
    if (code == -1 && recovery_phase != 0) {
        if (diag_first_error == 0) diag_first_error = -1;
        ++diag_errors;
        throw compile_recovery{recovery_phase};
    }
    recovery_phase = 0;
    remove_pp_file();
    if (!copts.no_dict) close_dictionaries();
    close_lang_files();
    diag_close_listing();
    io_shutdown();
    if (compile_window) {
        if (!copts.line_mode) win_wait_ok(compile_window);
        scr_close();
    } else if (copts.line_mode) {
        std::printf("\n");
    }
    exit_program(code);
}

// The screen-customisation key does not apply to the compiler.
int no_customising() {
    msg_printf("%s", msg_text(5051));
    return 0;
}

int show_session() {
    char cwd[261] = "";
    if (!::getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    status_printf("USER=%s, CWD=%s", srv_user_name(), cwd);
    return 0;
}

// The pending help text is shown once, then forgotten.
int pending_help() {
    if (help_pending && *help_pending) {
        status_printf("%s", help_pending);
        help_pending = nullptr;
    } else {
        status_printf("Sorry, no more help available");
    }
    return 0;
}

}  // namespace

void install_program_hooks() {
    program_hooks_install(program_hooks_common(end_compile, msg_show_flush));
    key_commands keys = key_commands_none();
    keys.field_help = keys.context_help = pending_help;
    keys.customise = no_customising;
    keys.show_session = show_session;
    key_commands_install(keys);
}
