// The service's program hooks: the engine's error reports and end, as in the engine's own
// program; a fatal end inside a request returns to the request (the engine's end asks the
// service). A service never has a user at its keys: the key commands have no effect.
#include <cstdarg>
#include <cstdio>

#include "engine/errors.h"
#include "engine/exit.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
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

int help_key_cmd() { return -1; }
int help_cmd() { return -1; }
int help_alt_cmd() { return -1; }
int customise_screen() { return 0; }
int session_info() { return 0; }
int run_quick_links(int) { return 0; }
int run_spooler() { return 0; }
