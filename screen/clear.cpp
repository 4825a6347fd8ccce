// Clearing windows and rectangles, boxes and scrolling a band of rows.
#include "screen/print.h"

#include "screen/screen.h"
#include "screen/state.h"

#include <algorithm>
#include <vector>

static double occupied(const scr_object* o) { return o->size_pct > 0 ? o->width * o->size_pct / 100 : o->width; }

void win_clear(scr_window* window) {
    if (batch_mode) return;
    if (!window) window = scr_default;
    if (!window) return;
    while (window->oldest) sobj_delete(window->oldest);
    window->cursor_row = window->cursor_col = 0;
}

void scr_clear() { win_clear(nullptr); }

void win_clear_area(scr_window* window, double row, double col, double height, double width, int mode, int fg,
                    int bg) {
    if (batch_mode) return;
    if (!window) window = scr_default;
    if (!window) return;
    bool all = row == 0 && col == 0 && height == 0 && width == 0;
    // Taking a data grid deletes its columns too, so walk over a copy of the list.
    std::vector<scr_object*> objects, gone;
    for (scr_object* o = window->oldest; o; o = o->newer) objects.push_back(o);
    auto deleted = [&](scr_object* o) { return std::find(gone.begin(), gone.end(), o) != gone.end(); };
    auto remove = [&](scr_object* o) {
        gone.push_back(o);
        sobj_delete(o);
    };
    for (scr_object* o : objects) {
        if (deleted(o)) continue;
        if (!all) {
            if (o->kind == SK_GRID_COLUMN) continue;
            if (real_cmp(o->row, row) < 0 || real_cmp(o->row + o->height, row + height) > 0) continue;
            bool inside = real_cmp(o->col, col) >= 0 && real_cmp(o->col + occupied(o), col + width) <= 0;
            if (!inside) {
                bool overlaps = real_cmp(o->col, col + width) < 0 && real_cmp(o->col + occupied(o), col) > 0;
                if (!overlaps) continue;
                bool take = (mode < 0 && o->kind != SK_BOX) || (mode == 0 && (o->flags & SO_DATA));
                if (!take) continue;
            }
        }
        if (mode != 0 && o->kind == SK_GRID) {
            for (scr_object* c : objects)
                if (!deleted(c) && c->kind == SK_GRID_COLUMN && c->owner_id == int32_t(o->id)) remove(c);
        }
        bool kill = mode != 0 || o->kind == SK_BUTTON || o->kind == SK_BOX || o->kind == SK_PICTURE ||
                    (o->kind == SK_TEXT && !(o->flags & SO_FRAMES));
        if (kill) {
            remove(o);
        } else if (o->kind != SK_REVIEW && o->kind != SK_GRID) {
            sobj_modify_c(o, SOM_CLEAR, SO_ATTRS, -1, -1, fg ? fg : SO_DEFAULT_COLOUR, bg ? bg : SO_DEFAULT_COLOUR, "");
        }
    }
}

void win_clear_area_i(scr_window* window, int row, int col, int height, int width, int mode) {
    win_clear_area(window, row, col, height, width, mode, 0, 0);
}

void win_clear_area_c(scr_window* window, int row, int col, int height, int width, int mode, int fg, int bg) {
    win_clear_area(window, row, col, height, width, mode, fg, bg);
}

int box_join_option = 0;

void win_box(scr_window* window, const char* caption, uint32_t flags, double row, double col, double height,
             double width, int fg, int bg) {
    if (batch_mode || height <= 0 || width <= 0) return;
    if (!window) window = scr_default_window("");
    if (!window) return;
    if (row == 0 && col == 0 && height >= window->height && width >= window->width) return;
    win_clear_area(window, row, col, 1, width, 1, 0, 0);
    if (height > 1) win_clear_area(window, row + height - 1, col, 1, width, 2, 0, 0);
    scr_object* box = sobj_create(SK_BOX, window, 0, flags, height, width, row, col, 0, fg, bg);
    if (box) sobj_set_text(box, caption ? caption : "", 0);
}

void win_box_i(scr_window* window, uint32_t flags, int row, int col, int height, int width) {
    win_box(window, nullptr, flags, row, col, height, width, 0, 0);
}

void win_box_title(scr_window* window, const char* caption, uint32_t flags, int row, int col, int height,
                   int width) {
    win_box(window, caption, flags, row, col, height, width, 0, 0);
}

static void move_row(scr_window* w, int from, int to) {
    for (scr_object* o = w->oldest; o; o = o->newer)
        if (o->row_c == from && o->kind != SK_REVIEW && o->kind != SK_GRID)
            sobj_modify(o, 0, 0, to, o->col, 0, 0, nullptr);
}

void win_scroll_rows(scr_window* window, int first, int last, int up) {
    if (batch_mode) return;
    if (!window) window = scr_default_window("");
    if (!window) return;
    auto clear_row = [&](int r) { win_clear_area_i(window, r, 0, 1, window->width_c, 11); };
    if (up) {
        clear_row(first);
        for (int r = first + 1; r <= last; ++r) move_row(window, r, r - 1);
        clear_row(last);
    } else {
        clear_row(last);
        for (int r = last - 1; r >= first; --r) move_row(window, r, r + 1);
        clear_row(first);
    }
    win_scrollbar_set(window, 50);
}
