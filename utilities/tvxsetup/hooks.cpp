// The set-up tool's program hooks: it opens no screen and no file of its own, so a fatal path
// shows its text in a warning box and ends the process.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/message_box.h"

void tidy_up(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code & 0xFF);
}

void io_error(const char* operation, const unsigned char*, int status, int) {
    char text[300];
    std::snprintf(text, sizeof text, "I/O error - %s (error=%d)", operation ? operation : "", status);
    message_box("TALVEX", text, BOX_WARNING);
    tidy_up(1);
}

namespace {
[[noreturn]] void fatal_box(const char* fmt, va_list ap) {
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, ap);
    message_box("TALVEX", text, BOX_WARNING);
    tidy_up(1);
}
}  // namespace

void fatal_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fatal_box(fmt, ap);
}

void fatal_msg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fatal_box(fmt, ap);
}

int free_one_file() { return -1; }

void load_msg_block(int number) { load_msg_file(number, msg_shared_table, msg_shared_count); }
