// The report-writer formatter's program hooks: every end of the program goes through tidy_up,
// which closes what is open and ends the process with the code in its low 8 bits.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tools/fmtcommon/fmt_message.h"
#include "tools/tvxreportfmt/messages.h"
#include "tools/tvxreportfmt/run.h"
#include "tools/tvxreportfmt/start.h"

void tidy_up(int code) {
    if (rfmt.tidying) std::_Exit(code & 0xFF);
    rfmt.tidying = true;
    rfmt_cleanup();
    if (rfmt.status != 0 && rfmt.screen_open && !batch_mode) win_wait_ok(nullptr);
    if (rfmt.screen_open) scr_close();
    io_shutdown();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code & 0xFF);
}

void io_error(const char* operation, const unsigned char*, int status, int) {
    fmt_message("I/O error - %s (error=%d)", operation ? operation : "", static_cast<int16_t>(status));
    tidy_up(-1);
}

namespace {
void show_formatted(const char* fmt, va_list ap) {
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, ap);
    fmt_message("%s", text);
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
    if (number >= 10000) load_msg_file(number, rfmt_msg_table, rfmt_msg_count);
    else load_msg_file(number, msg_shared_table, msg_shared_count);
}

// The keys of the key dispatcher that the formatter does not serve.
int customise_screen() { return 0; }
int session_info() { return 0; }
int help_key_cmd() { return 0; }
int help_cmd() { return 0; }
int help_alt_cmd() { return 1; }
int run_quick_links(int) { return 0; }
int run_spooler() { return 0; }
