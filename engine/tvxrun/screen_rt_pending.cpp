// least body until the real one lands: the screen run time as far as batch runs of procedures
// need it. A chain runs to its end; operations that wait for the user are passed over; DISPLAY
// and MESSAGE items show the text of their first value chain on the status line.
#include <cstdio>
#include <cstring>

#include "engine/builtins.h"
#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"
#include "screen/msg.h"

void call_chain_text(char* out, int width) {
    out[0] = 0;
    if (!cur_prog || !cur_prog->argv) return;
    size_t n = 0;
    for (int i = 1; i <= cur_prog->argc; ++i) {
        char item[300];
        int len = std::snprintf(item, sizeof item, "%s %d) %s", i > 1 ? "" : "", i, cur_prog->argv[i]);
        if (n + len > size_t(width)) {
            std::snprintf(out + n, width + 5 - n, " ...");
            return;
        }
        std::memcpy(out + n, item, len + 1);
        n += len;
    }
}

int win_input_char(scr_window*, int, int, char*, const char*) { return 0; }

int run_accepts(uint32_t, uint32_t chain, int) {
    uint32_t at = chain;
    for (;;) {
        int r = run_ops(at);
        tmp_reset();
        if (r <= 0) return r;
        int opcode = op_table_base[r + OPR_OPCODE];
        if (opcode == OP_ACCEPT || opcode == OP_CHECK_BOX || opcode == OP_RADIO_BUTTON || opcode == OP_OPTION ||
            opcode == OP_CONFIRM) {
            at = get_be24(op_table_base + r + OPR_NEXT);
            if (!at) return 0;
            continue;
        }
        return r;
    }
}

// Without modes of its own a procedure still runs its statements: the frame gets a mode list
// and a current mode that stand for "no mode".
void set_screen_modes(uint32_t, int, uint32_t) {
    static int no_mode;
    if (cur_frame) cur_frame->mode_list = cur_frame->cur_mode = &no_mode;
}
void display_screen(uint32_t, int) {}
void display_from(uint32_t, uint32_t) {}

void format_message_items(uint32_t item, char* buffer, size_t size) {
    buffer[0] = 0;
    if (item) chain_to_text(get_be24(op_table_base + item + MSGI_VALUE), buffer, size);
}

void display_item(uint32_t, uint32_t, int) {}

void do_message(uint32_t item, int) {
    char text[512];
    format_message_items(item, text, sizeof text);
    status_printf("%s", text);
}

uint32_t do_acknowledge(uint32_t) { return 0; }

int run_datagrid(uint32_t proc, int, uint32_t) { return run_screen(proc); }
int run_menu(uint32_t proc) { return run_screen(proc); }

int run_screen(uint32_t proc) {
    uint32_t chain = get_be24(op_table_base + proc + PROC_DETAIL);
    int r = run_accepts(proc, chain, 0);
    return r;
}

// No Quick Links table is opened before the screen run time exists: nothing to close.
void close_quick_links() {}

// Data grids come with the screen run time: nothing reaches these before it.
int grid_filter_row() { fatal_msg("Internal error - no data grid for grid_filter_row"); }
void grid_reposition(scr_window*, int) { fatal_msg("Internal error - no data grid for grid_reposition"); }
