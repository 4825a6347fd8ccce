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
#include "screen/runtime.h"
#include "engine/screen_rt/init.h"
#include "engine/tvxrun/screen_rt_pending.h"

namespace {

int run_screen(uint32_t proc);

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

}  // namespace

void start_screen_run_time() {
    screen_rt_init();
    screen_run.win_input_char = win_input_char;
    screen_run.run_accepts = run_accepts;
    screen_run.set_screen_modes = set_screen_modes;
    screen_run.display_screen = display_screen;
    screen_run.display_from = display_from;
    screen_run.display_item = display_item;
    screen_run.do_message = do_message;
    screen_run.format_message_items = format_message_items;
    screen_run.do_acknowledge = do_acknowledge;
    screen_run.run_datagrid = run_datagrid;
    screen_run.run_menu = run_menu;
    screen_run.run_screen = run_screen;
    screen_rt_install({close_quick_links, grid_filter_row, grid_reposition});
}
