// The marks and blanking of review rows. Stepping and paging through a SELECT come with the
// review-row pager; until then a screen that steps or pages ends with the internal-error
// message.
#include "engine/screen_rt/review_rows.h"

#include "engine/prog_ctx.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "foundation/hooks.h"
#include "screen/lists.h"
#include "screen/print.h"
#include "screen/screen.h"

namespace {

[[noreturn]] void none(const char* what) { fatal_msg("Internal error - no review rows for %s", what); }

// The review area's object of the screen in its window, or null.
scr_object* review_object(uint32_t proc, scr_window* w) {
    return sobj_find(w, is_grid(proc) ? SK_GRID : SK_REVIEW, uint32_t(grid_id(proc)), -1, -1);
}

}  // namespace

void mark_current_row(uint32_t proc) {
    proc = proc_or_cur(proc);
    scr_window* w = cur_window();
    if (!proc || !w || export_mode() || (frame_flags() & SCF_NO_ROW_MARK)) return;
    scr_object* o = review_object(proc, w);
    if (!o) return;
    int row = frame_state()->review_row;
    if (row < 0) return unmark_current_row(proc);
    if (is_grid(proc)) {
        win_list_set_current(w, o, row + 1);
        return;
    }
    review_geometry g = review_of(proc);
    // The old mark goes first: marks of another row stay when a row is marked.
    win_list_set_current(w, o, -1);
    win_list_set_current(w, o, win_rel_row(w, g.first + row_origin() + row * g.lines));
}

void unmark_current_row(uint32_t proc) {
    proc = proc_or_cur(proc);
    scr_window* w = cur_window();
    if (!proc || !w || export_mode()) return;
    if (scr_object* o = review_object(proc, w)) win_list_set_current(w, o, -1);
}

void clear_review_rows(uint32_t proc, int first, int last) {
    proc = proc_or_cur(proc);
    scr_window* w = cur_window();
    if (!proc || !w || export_mode() || last < first) return;
    review_geometry g = review_of(proc);
    if (is_grid(proc)) {
        for (scr_object* o = w->newest; o; o = o->older)
            if (o->kind == SK_GRID_COLUMN && o->owner_id == grid_id(proc))
                for (int row = first + 1; row <= last + 1; ++row) sobj_modify_i(o, 0, 0, row, -1, "");
        return;
    }
    int fg, bg;
    review_colours(proc, &fg, &bg);
    int top = win_rel_row(w, g.first + row_origin() + first * g.lines);
    win_clear_area_c(w, top, 0, (last - first + 1) * g.lines, w->width_c, 1, fg, bg);
}

int review_next_row(uint32_t) { none("review_next_row"); }
int review_prev_row(uint32_t) { none("review_prev_row"); }
void page_forward(uint32_t, int, int) { none("page_forward"); }
