// The row marker and the scroll position of a window's review area or data grid.
#include "screen/gui.h"
#include "screen/lists.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "screen/state.h"

// The first review area or data grid of the window, newest first.
static scr_object* first_list(scr_window* window) {
    for (scr_object* o = window ? window->newest : nullptr; o; o = o->older)
        if (o->kind == SK_REVIEW || o->kind == SK_GRID) return o;
    return nullptr;
}

void win_scrollbar_set(scr_window* window, int percent) {
    if (batch_mode) return;
    if (!window) window = scr_default;
    if (scr_object* o = first_list(window)) gui_sobj_set_pos(o, percent);
}

void win_list_set_current(scr_window* window, scr_object* object, int row) {
    if (!window) window = scr_default;
    if (!window) return;
    if (!object) object = first_list(window);
    if (!object) return;
    if (object->kind == SK_GRID) {
        int height = object->height_c;
        object->size_pct = static_cast<int16_t>(row >= 0 && row < height ? row : 0);
        if (!batch_mode) gui_sobj_show_row(object, object->size_pct);
    } else {
        int first = object->row_c, last = object->row_c + object->height_c - 1;
        int old = object->size_pct;
        int now = row >= first && row <= last ? row : 0;
        object->size_pct = static_cast<int16_t>(now);
        if (!batch_mode) {
            if (old > 0) gui_sobj_show_row(object, old);
            if (now > 0 && now != old) gui_sobj_show_row(object, now);
        }
    }
    int left = object->col_c, right = object->col_c + object->width_c - 1;
    for (scr_object* o = window->newest; o; o = o->older) {
        if (o->col_c < left || o->col_c > right) continue;
        if (row < 0) {
            if (o->flags & SO_REVIEW_ROW) sobj_modify_i(o, 2, SO_REVIEW_ROW, -1, -1, nullptr);
        } else if ((o->kind == SK_ENTRY || o->kind == SK_TEXT) && o->row_c == row && !(o->flags & SO_REVIEW_ROW)) {
            sobj_modify_i(o, 0, SO_REVIEW_ROW, -1, -1, nullptr);
        }
    }
}
