// The service manager's program hooks. It opens no screen and has no user at its keys; every
// end goes through the manager's own end.
#include <cstdarg>
#include <cstdio>

#include "foundation/hooks.h"
#include "services/tvxsvcmanager/manager.h"

void tidy_up(int code) { svcmgr_tidy_up(code); }

void io_error(const char* operation, const unsigned char*, int status, int) {
    std::fprintf(stderr, "I/O error - %s (error=%d)\n", operation ? operation : "", status);
    tidy_up(-1);
}

void fatal_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    tidy_up(-1);
}

void fatal_msg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    tidy_up(-1);
}

int free_one_file() { return -1; }
void load_msg_block(int) {}

// Keys of the screen library that have nothing to do in a program without a screen.
int customise_screen() { return 0; }
int session_info() { return 0; }
int help_key_cmd() { return 0; }
int help_cmd() { return 0; }
int help_alt_cmd() { return 1; }
int run_quick_links(int) { return 0; }
int run_spooler() { return 0; }
