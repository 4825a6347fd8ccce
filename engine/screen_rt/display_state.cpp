// The screen state of a frame and the display state shared by the display routines.
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/display_int.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/screen_rt_int.h"

// Keeps the display values that other routines share and offers small helpers over them: the
// screen state of a frame, window-relative positions, a window refresh and the review colours.
int last_display_row = 0;
int next_display_col = 0;
int zero_divide_mark = 0;
double field_date_shown = 0;

scr_state* frame_state(proc_frame* frame) {
    static scr_state none;
    if (!frame) frame = cur_frame;
    if (frame && frame->work) return static_cast<scr_state*>(frame->work);
    // The static fallback is cleared on each such call, so nothing written to it lasts until the
    // next one.
    none = scr_state{};
    return &none;
}

void zero_divide_quiet() { zero_divide_mark = 1; }

// Row 5 in a window whose row is 2 gives 5 - 2 - 1 = 2, counted from 0.
int win_rel_row(const scr_window* w, double row) { return int(row) - (w ? int(w->row) : 0) - 1; }
int win_rel_col(const scr_window* w, double col) { return int(col) - (w ? int(w->col) : 0) - 1; }

void refresh_window() {
    scr_window* w = cur_window();
    if (!w) return;
    win_refresh(w);
    if (cur_frame && cur_frame->mode_list) scr_update();
}

void review_colours(uint32_t proc, int* fg, int* bg) {
    *fg = *bg = 0;
    if (!proc) return;
    const unsigned char* p = table_at(proc);
    if (uint32_t o = get_be24(p + PROC_REVIEW_FG)) *fg = int_operand(o, -1);
    if (uint32_t o = get_be24(p + PROC_REVIEW_BG)) *bg = int_operand(o, -1);
}

