// DISPLAY items: preparing an item, its text, place, attributes and colours, and the mapping of
// rows onto the current review row.
#include "engine/operands.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "foundation/hooks.h"
#include "screen/screen.h"

namespace {

[[noreturn]] void not_yet(const char* what) { fatal_msg("Internal error - no display for %s", what); }

}  // namespace

// The screen library draws one data look; the second variant is never selected.
int gui_look_second = 0;

uint32_t display_attrs(uint32_t f, uint32_t screen_flags, int for_field, int in_review) {
    uint32_t a = 0;
    if (f & DSPF_BOLD) a |= OA_BOLD;
    if (f & DSPF_DIM) a |= OA_DIM;
    if (f & DSPF_INVERSE) a |= OA_INVERSE;
    if (f & DSPF_FIXED) a |= OA_FIXED;
    if (f & DSPF_ITALIC) a |= OA_ITALIC;
    if ((f & DSPF_LEFT) == DSPF_LEFT) {
        a |= OA_LEFT;
    } else {
        if (f & DSPF_RIGHT) a |= OA_RIGHT;
        if (f & DSPF_CENTRE) a |= OA_CENTRE;
        if ((f & DSPF_ANCHOR) && (f & DSPF_LEFT)) a |= OA_ANCHOR;
    }
    bool review = (screen_flags & PROCB_REVIEW) && in_review;
    bool placed = (f & DSPF_PLACED) != 0;
    if (!for_field) {
        if (f & DSPF_FLASH) a |= OA_FLASH;
        if (f & DSPF_UNDERLINE) a |= OA_UNDERLINE;
        uint32_t look = gui_look_second ? OA_DATA_LOOK2 : OA_DATA_LOOK;
        if (!(f & (DSPF_PROMPTS | DSPF_DATA)) && placed && !(f & DSPF_DIM) && !review) a |= look;
        if ((f & DSPF_DATA) && !(placed && review)) a |= look;
        // Plain prompts are right-aligned by default.
        if ((a & OA_DIM) && !(a & (OA_DATA_LOOK | OA_INVERSE | OA_FLASH | OA_CENTRE | OA_RIGHT | OA_LEFT)))
            a |= OA_RIGHT;
    }
    if (placed && review) a |= OA_REVIEW_ROW;
    return a;
}

int review_row_map(uint32_t proc, uint32_t row_operand) {
    proc = proc_or_cur(proc);
    int n = count_operand(row_operand);
    if (n < 1) n = 1;
    if (!(frame_flags() & SCF_REVIEW_ROW) || !has_review(proc)) return n + row_origin();
    review_geometry g = review_of(proc);
    int c = frame_state()->review_row;
    if (n < g.first || n >= g.first + g.rows * g.lines) return n + row_origin();
    if (n < g.first + g.lines) return c * g.lines + n + row_origin();
    return c * g.lines + g.first + row_origin();
}

int in_review_rows(int row) {
    uint32_t proc = cur_proc();
    if (!has_review(proc)) return 0;
    review_geometry g = review_of(proc);
    int r = row - row_origin();
    return r >= g.first && r < g.first + g.rows * g.lines ? 1 : 0;
}

// No highlight rules are kept without a data grid's filters: the colours stay.
void highlight_colours(uint32_t, int*, int*) {}

int pos_in_window(const scr_window* w, int row, int col) {
    if (w->flags & SW_FULL) return 1;
    return row >= 0 && col >= 0 && row < w->height_c && col < w->width_c;
}

const unsigned char* eval_display_item(uint32_t, unsigned char*, int, const custom_entry**) {
    not_yet("eval_display_item");
}
int display_item(uint32_t, uint32_t, int, int) { not_yet("display_item"); }
