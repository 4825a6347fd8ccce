/*
 * Holds the state of the process's one connection, writes its trace and ends the process. trace
 * sends a line to the file, or to a string while trace_hold has set one, and trace_text later
 * writes such kept text to the file.
 */
#include "services/tvxdatasrv/server.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "foundation/hooks.h"
#include "foundation/message_box.h"

FILE* trace_file = nullptr;
int request_active = 0;
int dict_open_state = 0;
char pending_error[PENDING_ERROR_SIZE];
char connect_user[64];
char connect_host[30];
int connect_dno = 0;
std::unique_ptr<odbc_channel> server_channel;

namespace {
// Borrowed, not owned: the string must live until trace_hold is given another target or null.
std::string* trace_kept = nullptr;
}  // namespace

void trace(const char* fmt, ...) {
    if (!trace_file) return;
    va_list ap;
    va_start(ap, fmt);
    if (trace_kept) {
        char line[1024];
        int n = std::vsnprintf(line, sizeof line, fmt, ap);
        // vsnprintf returns the full length, so 1024 or more means the line was cut. A text of
        // 1500 characters is formatted again into 1501 bytes and 1500 are kept; the argument list
        // is restarted because the first pass used it up.
        if (n >= int(sizeof line)) {
            std::string longer(size_t(n) + 1, '\0');
            va_end(ap);
            va_start(ap, fmt);
            std::vsnprintf(longer.data(), longer.size(), fmt, ap);
            trace_kept->append(longer.data(), size_t(n));
        } else if (n > 0) {
            trace_kept->append(line, size_t(n));
        }
    } else {
        std::vfprintf(trace_file, fmt, ap);
        std::fflush(trace_file);
    }
    va_end(ap);
}

void trace_hold(std::string* into) { trace_kept = into; }

void trace_text(const std::string& text) {
    if (!trace_file || text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), trace_file);
    std::fflush(trace_file);
}

int trace_open(const char* dir) {
    char path[4200];
    std::snprintf(path, sizeof path, "%s/tvxdatasrv%d.log", dir, int(getpid()));
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    trace_file = fdopen(fd, "w");
    if (!trace_file) {
        // When fdopen fails it has not taken over the descriptor, which must be closed here.
        close(fd);
        return -1;
    }
    return 0;
}

void set_pending_error(const char* text) {
    // Null empties the text, and at most 199 characters are kept. The "%s" keeps percent signs in
    // the text from being read as formats.
    std::snprintf(pending_error, sizeof pending_error, "%s", text ? text : "");
}

void odbc_exit(int code) {
    trace("Exit (pid=%d,ret=%d)\n", int(getpid()), code);
    if (trace_file) {
        std::fclose(trace_file);
        // Trace calls made during the rest of the shutdown then do nothing instead of writing to a
        // closed file.
        trace_file = nullptr;
    }
    // A program without a display: the box goes to the message sink (standard error).
    if (code != 0 && pending_error[0]) message_box("TALVEX ODBC Error", pending_error, BOX_WARNING);
    server_channel.reset();
    exit_program(code);
}
