// A formatter's message: on standard output in batch mode, else in a message box.
#include "tools/fmtcommon/fmt_message.h"

#include <cstdarg>
#include <cstdio>

#include "screen/msg.h"
#include "screen/state.h"

void fmt_message(const char* fmt, ...) {
    char text[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (batch_mode) {
        std::printf("%s\n", text);
        std::fflush(stdout);
    } else {
        msg_printf_flush("%s", text);
    }
}
