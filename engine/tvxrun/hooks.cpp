// The engine's program hooks: every fatal path of the shared library ends in the engine's
// error report and its ordered end.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/errors.h"
#include "engine/exit.h"
#include "engine/screen_calls.h"
#include "engine/screen_rt/customiser.h"
#include "engine/screen_rt/grid_export.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/process.h"
#include "reports/init.h"
#include "screen/msg.h"
#include "records/obj_open.h"
#include "screen/keys.h"

void tidy_up(int code) { engine_tidy_up(code); }

void io_error(const char* operation, const unsigned char* obj, int status, int show_key) {
    err_io_report(operation, obj, status, show_key);
}

void fatal_error(const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    err_report("***  MISCELLANEOUS ERROR  ***\n", text);
}

void fatal_msg(const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    err_report("***  PROGRAM EXECUTION ERROR  ***\n", text);
}

int free_one_file() {
    free_file_slot(1, 0);
    return 0;
}

void load_msg_block(int number) { msg_load_block_std(number); }


int help_key_cmd() { return screen_run.help(KEY_HELP_SHIFT); }
int help_cmd() { return screen_run.help(KEY_HELP); }
int help_alt_cmd() { return screen_run.help(KEY_HELP_CTRL); }
int customise_screen() {
    launch_customiser();
    return 0;
}
int session_info() {
    screen_run.session_info();
    return 0;
}
int run_quick_links(int mode) { return quick_links_command(mode); }
// The report manager (F5, Print Reports): bin/tvxspooler of the install root on the last spool
// file written, while the engine waits with its screen suspended.
int run_spooler() {
    install_root_once();
    std::string program = std::string(tvx_bin_dir) + "tvxspooler";
    if (access(program.c_str(), X_OK) != 0) {
        msg_printf("The report manager is not installed (%s)", program.c_str());
        status_flush();
        return 0;
    }
    std::vector<const char*> args{program.c_str()};
    const char* spool = reports_last_spool();
    if (spool[0]) args.push_back(spool);
    args.push_back(nullptr);
    run_command_wait(args.data());
    return 0;
}
