// The compiler's program hooks. tidy_up doubles as the error-recovery exit: with -1 while a source
// file is being compiled it returns to the per-file loop instead of ending the run.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "compiler/driver.h"
#include "screen/screen.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/state.h"
#include "files/dict.h"
#include "files/srv.h"
#include "compiler/window.h"
#include "compiler/writer.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/user.h"
#include "frontend/diag.h"
#include "frontend/lang_files.h"
#include "screen/msg.h"


void tidy_up(int code) {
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
    std::fflush(stdout);
    std::exit(code);
}

void io_error(const char* operation, const unsigned char*, int status, int) {
    msg_printf_flush("I/O error - %s (error=%d)", operation ? operation : "", static_cast<int16_t>(status));
    tidy_up(-1);
}

namespace {
void show_formatted(const char* fmt, va_list ap) {
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, ap);
    msg_printf("%s", text);
    status_flush();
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

// The compiler has no program-specific message texts: its own table holds one empty entry.
msg_entry compiler_msg_table[1] = {{0, "", nullptr}};

void load_msg_block(int number) {
    if (number >= 10000) load_msg_file(number, compiler_msg_table, 1);
    else load_msg_file(number, msg_shared_table, msg_shared_count);
}


// The screen-customisation key does not apply to the compiler.
int customise_screen() {
    msg_printf("%s", msg_text(5051));
    return 0;
}

int session_info() {
    char cwd[261] = "";
    if (!::getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    status_printf("USER=%s, CWD=%s", srv_user_name(), cwd);
    return 0;
}

// The pending help text is shown once, then forgotten.
int help_key_cmd() {
    if (help_pending && *help_pending) {
        status_printf("%s", help_pending);
        help_pending = nullptr;
    } else {
        status_printf("Sorry, no more help available");
    }
    return 0;
}

int help_cmd() { return help_key_cmd(); }

// Stubs the key dispatcher links against; nothing in the compiler uses them.
int help_alt_cmd() { return 1; }
int run_quick_links(int) { return 0; }
int run_spooler() { return 0; }
