// CLEAR: the data of a screen, rows, a rectangle or the window; the review area's object, its
// column stops and the scrolling of the review rows.
#include <cstring>

#include "engine/screen_rt/display.h"
#include "foundation/hooks.h"

unsigned char col_stops[COL_STOPS];

namespace {

[[noreturn]] void not_yet(const char* what) { fatal_msg("Internal error - no clear for %s", what); }

}  // namespace

void cols_clear() { std::memset(col_stops, 0, sizeof col_stops); }

void cols_mark(int col, int width) {
    if (col < 0 || col >= COL_STOPS) return;
    col_stops[col] = 1;
    for (int i = col + 1; i < col + width && i < COL_STOPS; ++i) col_stops[i] = 2;
}

void refresh_fields(uint32_t, int) { not_yet("refresh_fields"); }
void clear_area(uint32_t, uint32_t, int, int, int) { not_yet("clear_area"); }
void clear_statement(uint32_t) { not_yet("clear_statement"); }
void review_area_object() { not_yet("review_area_object"); }
void review_scroll_down(uint32_t, int) { not_yet("review_scroll_down"); }
void review_scroll_up(uint32_t) { not_yet("review_scroll_up"); }
