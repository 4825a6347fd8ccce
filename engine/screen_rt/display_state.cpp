// The screen state of a frame and the display state shared by the display routines.
#include "engine/prog_ctx.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/screen_rt_int.h"

int last_display_row = 0;
int next_display_col = 0;
int zero_divide_mark = 0;
double field_date_shown = 0;

scr_state* frame_state(proc_frame* frame) {
    static scr_state none;
    if (!frame) frame = cur_frame;
    if (frame && frame->work) return static_cast<scr_state*>(frame->work);
    none = scr_state{};
    return &none;
}

void zero_divide_quiet() { zero_divide_mark = 1; }
