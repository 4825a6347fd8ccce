// The report painter's program hooks: every end goes through tidy_up, which removes the work
// files left behind and frees the model's blocks.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "files/dict.h"
#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "tools/tvxrptdesign/driver.h"
#include "tools/tvxrptdesign/messages.h"
#include "tools/tvxrptdesign/model.h"
#include "tools/tvxrptdesign/pool.h"

using namespace rptpaint;

void tidy_up(int code) {
    // A second end (a fault while ending) only ends the process.
    static bool ending = false;
    if (!ending) {
        ending = true;
        close_dictionaries();
        status_flush();
        scr_close();
        remove_work_files();
        str_pool_free_all();
        io_shutdown();
    }
    // Without the static destructors: the shell's windows may still exist.
    std::fflush(nullptr);
    std::_Exit(code);
}

void io_error(const char* operation, const unsigned char*, int status, int) {
    msg_printf_flush("I/O error - %s (error=%d)", operation ? operation : "", static_cast<int16_t>(status));
    tidy_up(1);
}

namespace {
void show_formatted(const char* fmt, va_list ap) {
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, ap);
    msg_printf("%s", text);
}
}  // namespace

void fatal_msg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    show_formatted(fmt, ap);
    va_end(ap);
    tidy_up(1);
}

void fatal_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    show_formatted(fmt, ap);
    va_end(ap);
    tidy_up(1);
}

int free_one_file() { return -1; }

void load_msg_block(int number) {
    if (number >= 10000) load_msg_file(number, rpt_msg_table, RPT_MSG_COUNT);
    else load_msg_file(number, msg_shared_table, msg_shared_count);
}

// The help keys page the painter's help file, which is not part of this program yet.
int customise_screen() { return 0; }
int session_info() { return 0; }
int help_key_cmd() { return 0; }
int help_cmd() { return 0; }
int help_alt_cmd() { return help_key_cmd(); }
int run_quick_links(int) { return 0; }
int run_spooler() { return 0; }
