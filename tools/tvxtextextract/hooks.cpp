// The extractor's program hooks: it opens no screen, so messages go to the standard output and a
// fatal path closes the language files and ends the run.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "frontend/lang_files.h"
#include "screen/msg.h"

void tidy_up(int code) {
    close_lang_files();
    io_shutdown();
    std::fflush(stdout);
    std::exit(code);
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

msg_entry extract_msg_table[1] = {{0, "", nullptr}};

void load_msg_block(int number) {
    if (number >= 10000) load_msg_file(number, extract_msg_table, 1);
    else load_msg_file(number, msg_shared_table, msg_shared_count);
}

// Keys of the screen library that have nothing to do in a program without a screen.
int customise_screen() { return 0; }
int session_info() { return 0; }
int help_key_cmd() { return 0; }
int help_cmd() { return 0; }
int help_alt_cmd() { return 1; }
int run_quick_links(int) { return 0; }
int run_spooler() { return 0; }
