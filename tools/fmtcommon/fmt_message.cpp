// A formatter's message: on standard output in batch mode, else in a message box.
#include "tools/fmtcommon/fmt_message.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/memory.h"
#include "screen/msg.h"
#include "screen/state.h"

void fmt_message(const char* fmt, ...) {
    char text[2048];
    TVX_FORMAT_ARGS(text, fmt);
    if (batch_mode) {
        std::printf("%s\n", text);
        std::fflush(stdout);
    } else {
        msg_printf_flush("%s", text);
    }
}
