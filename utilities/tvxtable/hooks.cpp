// The table utility's program hooks: every end goes through tidy_up, which closes the screen
// and the database and file-server connections and ends the process with the code.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "files/dict.h"
#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/msg.h"
#include "utilities/tvxtable/messages.h"
#include "utilities/tvxtable/table.h"

void tidy_up(int code) {
    static bool ending = false;
    if (!ending) {
        ending = true;
        close_dictionaries();
        table_close_screen();
        io_shutdown();
    }
    std::fflush(nullptr);
    std::exit(code & 0xFF);
}

void io_error(const char* operation, const unsigned char*, int status, int) {
    msg_printf("I/O error - %s (error=%d)", operation ? operation : "", static_cast<int16_t>(status));
    tidy_up(2);
}

namespace {
[[noreturn]] void show_and_end(const char* fmt, va_list ap) {
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, ap);
    msg_printf("%s", text);
    tidy_up(2);
}
}  // namespace

void fatal_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    show_and_end(fmt, ap);
}

void fatal_msg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    show_and_end(fmt, ap);
}

int free_one_file() { return -1; }

void load_msg_block(int number) {
    if (number >= 10000) load_msg_file(number, table_msg_table, table_msg_count);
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
