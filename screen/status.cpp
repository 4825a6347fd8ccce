// The status line and its pending message.
#include "foundation/memory.h"
#include "screen/gui.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/state.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Shows one message at a time on the status line, or writes it to the batch output. status_show
// first flushes the message before it, then keeps up to 99 characters of the new one and marks it
// pending with -1.
char status_pending_text[100] = "";
int16_t status_pending = 0;

int status_printf(const char* fmt, ...) {
    char buf[2048];
    TVX_FORMAT_ARGS(buf, fmt);
    return status_show(buf);
}

int status_show(const char* text) {
    if (!text) text = "";
    status_flush();
    if (batch_mode) {
        status_put(0, "\n");
        status_put(0, text);
        status_pending = -1;
        return 0;
    }
    gui_status_text(text, 1, 0);
    std::snprintf(status_pending_text, sizeof status_pending_text, "%s", text);
    status_pending = -1;
    return 0;
}

int status_flush() {
    if (batch_mode || interrupt_state != 0) {
        status_pending = 0;
        return -1;
    }
    // A positive value brings the text up in a box before it is cleared; the -1 from status_show
    // just clears the line.
    if (status_pending > 0 && status_pending_text[0]) {
        msg_box(app_title, status_pending_text);
        status_clear();
    } else if (status_pending != 0) {
        status_clear();
    }
    return 0;
}

void status_clear() {
    status_pending = 0;
    if (!batch_mode) gui_status_text("", 0, 0);
    status_pending_text[0] = 0;
}
