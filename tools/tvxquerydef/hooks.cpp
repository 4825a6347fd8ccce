// The query maintenance tool's program hooks: every end goes through the exit path, which in
// directory mode returns to the directory screen instead.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "tools/tvxquerydef/messages.h"
#include "tools/tvxquerydef/querydef.h"

void tidy_up(int code) { qd_exit(code); }

void io_error(const char* operation, const unsigned char*, int status, int) {
    msg_printf("I/O error - %s (error=%d)", operation ? operation : "", static_cast<int16_t>(status));
    tidy_up(-1);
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
    if (number >= 10000) load_msg_file(number, querydef_msg_table, querydef_msg_count);
    else load_msg_file(number, msg_shared_table, msg_shared_count);
}

int help_key_cmd() { return qd_help_key(); }
int customise_screen() { return 0; }
int session_info() { return 0; }
int help_cmd() { return 0; }
int help_alt_cmd() { return 1; }
int run_quick_links(int) { return 0; }
int run_spooler() { return 0; }
