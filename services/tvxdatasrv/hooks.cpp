// The data server's program hooks. It opens no screen: an error while a request is served goes
// back to that request's recovery point with its text pending; any other end goes through
// odbc_exit.
#include <cstdarg>
#include <cstdio>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"
#include "services/tvxdatasrv/error_hooks.h"
#include "services/tvxdatasrv/server.h"

void tidy_up(int code) {
    if (request_active) {
        if (dict_open_state == 1) {
            trace("In tidy_up/open_dict,ret=%d)\n", code);
            dict_open_state = -1;
        }
        throw odbc_recovery{code};
    }
    odbc_exit(code);
}

namespace {
void pending_formatted(const char* fmt, va_list ap) {
    char text[PENDING_ERROR_SIZE];
    std::vsnprintf(text, sizeof text, fmt, ap);
    set_pending_error(text);
    trace("%s\n", text);
}
}  // namespace

void io_error(const char* operation, const unsigned char* obj, int status, int) {
    char text[PENDING_ERROR_SIZE];
    // The object's descriptor lies in the operations table of the query being served.
    const char* name = obj && op_table_base ? reinterpret_cast<const char*>(op_table_base + get_be24(obj + OBJ_NAME)) : "";
    format_io_error(text, sizeof text, operation, name, static_cast<int16_t>(status));
    set_pending_error(text);
    trace("%s\n", text);
    tidy_up(-1);
}

void fatal_msg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    pending_formatted(fmt, ap);
    va_end(ap);
    tidy_up(-1);
}

void fatal_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    pending_formatted(fmt, ap);
    va_end(ap);
    tidy_up(-1);
}

int free_one_file() { return -1; }

void load_msg_block(int number) { load_msg_file(number, msg_shared_table, msg_shared_count); }

// Keys of the screen library that have nothing to do in a program without a screen.
int customise_screen() { return 0; }
int session_info() { return 0; }
int help_key_cmd() { return 0; }
int help_cmd() { return 0; }
int help_alt_cmd() { return 1; }
int run_quick_links(int) { return 0; }
int run_spooler() { return 0; }
