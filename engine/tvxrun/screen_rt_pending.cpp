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


void format_message_items(uint32_t item, char* buffer, size_t size) {
    buffer[0] = 0;
    if (item) chain_to_text(get_be24(op_table_base + item + MSGI_VALUE), buffer, size);
}


void do_message(uint32_t item, int) {
    char text[512];
    format_message_items(item, text, sizeof text);
    status_printf("%s", text);
}

uint32_t do_acknowledge(uint32_t) { return 0; }

int run_datagrid(uint32_t proc, int, uint32_t) { return screen_run.run_screen(proc); }
int run_menu(uint32_t proc) { return screen_run.run_screen(proc); }

// No Quick Links table is opened before the screen run time exists: nothing to close.
void close_quick_links() {}

// Data grids come with the screen run time: nothing reaches these before it.
int grid_filter_row() { fatal_msg("Internal error - no data grid for grid_filter_row"); }
void grid_reposition(scr_window*, int) { fatal_msg("Internal error - no data grid for grid_reposition"); }

}  // namespace

void start_screen_run_time() {
    screen_rt_init();
    screen_run.do_message = do_message;
    screen_run.format_message_items = format_message_items;
    screen_run.do_acknowledge = do_acknowledge;
    screen_run.run_datagrid = run_datagrid;
    screen_run.run_menu = run_menu;
    screen_rt_install({close_quick_links, grid_filter_row, grid_reposition});
}
