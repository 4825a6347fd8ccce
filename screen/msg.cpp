/*
 * Sends messages to the status line or to a message box. The formatted entry points build their
 * text in a local buffer and pass it on; msg_show makes the choice and clears status_pending
 * either way.
 */
#include "foundation/memory.h"
#include "screen/msg.h"

#include "screen/popup.h"
#include "screen/print.h"
#include "screen/state.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

char app_title[30] = "TALVEX-Ko";

int msg_printf(const char* fmt, ...) {
    char buf[2048];
    TVX_FORMAT_ARGS(buf, fmt);
    return msg_show(buf);
}

void msg_printf_flush(const char* fmt, ...) {
    char buf[2048];
    TVX_FORMAT_ARGS(buf, fmt);
    msg_show_flush(buf);
}

void msg_show_flush(const char* text) {
    msg_show(text);
    status_flush();
}

int msg_show(const char* text) {
    int r;
    if (batch_mode || interrupt_state != 0)
        r = status_show(text);
    else
        r = msg_box(app_title, text);
    status_pending = 0;
    return r;
}
