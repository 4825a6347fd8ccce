// The spooler's program hooks: every end goes through tidy_up, which closes the open report and
// the directory search, gives up a print job still open, prints the usage for a wrong command
// line and closes the screen.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "reports/printer.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "spooler/messages.h"
#include "spooler/report_list.h"
#include "spooler/tvxspooler/spooler_main.h"

void tidy_up(int code) {
    static bool ending = false;
    if (!ending) {
        ending = true;
        close_report();
        close_report_dir();
        if (printer_current) printer_abort(false);
        if (code == -2) spool_usage();
        if (!scr_closed) scr_close();
        io_shutdown();
    }
    std::fflush(nullptr);
    std::_Exit(code & 0xFF);
}

void io_error(const char* operation, const unsigned char*, int status, int) {
    char text[300];
    std::snprintf(text, sizeof text, "I/O error - %s (error=%d)", operation ? operation : "", static_cast<int16_t>(status));
    spool_msg(text);
    tidy_up(-1);
}

namespace {
void show_formatted(const char* fmt, va_list ap) {
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, ap);
    spool_msg(text);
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
    if (number >= 10000) load_msg_file(number, spool_msg_table, spool_msg_count);
    else load_msg_file(number, msg_shared_table, msg_shared_count);
}

int customise_screen() { return 0; }
int session_info() { return 0; }
int help_key_cmd() { return 0; }
int help_cmd() { return 0; }
int help_alt_cmd() { return help_key_cmd(); }
int run_quick_links(int) { return 0; }
// The spooler's own key-dispatcher hook does nothing.
int run_spooler() { return 0; }
