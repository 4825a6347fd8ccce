#include "screen/msg.h"

#include <cstdarg>
#include <cstdio>

// Least body until the screen model exists: the message goes to standard error.
int msg_printf(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "%s\n", buf);
    return 0;
}
