// The data copy utility's program hooks: every end, normal or fatal, goes through tidy_up, which
// closes the dictionaries and the log, waits for OK where the run asks for it and ends the
// process with the run's status as the floor of the code.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "files/dict.h"
#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "records/obj_open.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "utilities/tvxtransfer/messages.h"
#include "utilities/tvxtransfer/run.h"

void tidy_up(int code) {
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
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code & 0xFF);
}

void io_error(const char* operation, const unsigned char*, int status, int) {
    copy_print("I/O error - %s (error=%d)", operation ? operation : "", status);
    tidy_up(2);
}

void fatal_error(const char*, ...) { abort_copy(1); }

void fatal_msg(const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    copy_print("%s", text);
    tidy_up(2);
}

int free_one_file() { return -1; }

void load_msg_block(int number) {
    if (number >= 10000) load_msg_file(number, copy_msg_table, copy_msg_count);
    else load_msg_file(number, msg_shared_table, msg_shared_count);
}

// The keys of the key dispatcher that the utility does not serve.
int customise_screen() { return 0; }
int session_info() { return 0; }
int help_key_cmd() { return 0; }
int help_cmd() { return 0; }
int help_alt_cmd() { return 1; }
int run_quick_links(int) { return 0; }
int run_spooler() { return 0; }
