// DISPLAY items: preparing an item, its text, place, attributes and colours, and the mapping of
// rows onto the current review row.
#include "engine/screen_rt/display.h"
#include "foundation/hooks.h"
#include "screen/screen.h"

namespace {

[[noreturn]] void not_yet(const char* what) { fatal_msg("Internal error - no display for %s", what); }

}  // namespace

const unsigned char* eval_display_item(uint32_t, unsigned char*, int, const custom_entry**) {
    not_yet("eval_display_item");
}
int display_item(uint32_t, uint32_t, int, int) { not_yet("display_item"); }
uint32_t display_attrs(uint32_t, uint32_t, int, int) { not_yet("display_attrs"); }
int review_row_map(uint32_t, uint32_t) { not_yet("review_row_map"); }
int in_review_rows(int) { not_yet("in_review_rows"); }
void highlight_colours(uint32_t, int*, int*) {}
int pos_in_window(const scr_window* w, int row, int col) {
    if (w->flags & SW_FULL) return 1;
    return row >= 0 && col >= 0 && row < w->height_c && col < w->width_c;
}
