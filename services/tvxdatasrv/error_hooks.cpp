/*
 * Turns failures into text in the shared pending_error buffer and feeds one SQL statement to the
 * lexer. Both diagnostic entry points end in take_diagnostic, which leaves by exception while a
 * request is active. A statement is loaded with set_query_source and then handed out once by
 * next_query_line.
 */
#include "foundation/memory.h"
#include "services/tvxdatasrv/error_hooks.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/iserrno.h"
#include "services/tvxdatasrv/server.h"

void format_io_error(char* out, size_t size, const char* operation, const char* object, int status) {
    // Settled before snprintf runs, since that call may change errno.
    if (status == -1) status = iserrno != 0 ? iserrno : errno;
    std::snprintf(out, size, "%s %s - I/O error %d", operation ? operation : "", object ? object : "", status);
}

void format_subscript_error(char* out, size_t size, const char* field, int given) {
    std::snprintf(out, size, "Subscripting error - %s[%d]", field ? field : "", given);
}

namespace {

void take_diagnostic(const char* text) {
    set_pending_error(text);
    size_t n = std::strlen(pending_error);
    while (n > 0 && static_cast<unsigned char>(pending_error[n - 1]) <= ' ') pending_error[--n] = 0;
    if (n > 0) trace("%s\n", pending_error);
    // A text of blanks alone has been trimmed to nothing by now, so it does not throw.
    if (n > 0 && request_active) throw odbc_recovery{-1};
}

std::string query_text;
bool query_given = false;
uint16_t calc_count = 0;

}  // namespace

int collect_diagnostic(const char* fmt, ...) {
    char text[PENDING_ERROR_SIZE];
    TVX_FORMAT_ARGS(text, fmt);
    take_diagnostic(text);
    return 0;
}

void collect_diagnostic_line(const char* text) { take_diagnostic(text ? text : ""); }

void set_query_source(const char* text, size_t length) {
    query_text.assign(text ? text : "", text ? length : 0);
    for (char& c : query_text)
        if (c == '\r' || c == '\n') c = ' ';
    query_given = false;
}

const char* next_query_line() {
    if (query_given) return nullptr;
    query_given = true;
    // The pointer leads into query_text and holds only until the next set_query_source.
    return query_text.c_str();
}


std::string next_calc_name() {
    char name[16];
    std::snprintf(name, sizeof name, "Calc%d", ++calc_count);
    return name;
}
