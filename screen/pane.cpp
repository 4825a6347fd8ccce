// Master/detail pane sets.
#include "screen/pane.h"

#include "foundation/catalogue.h"
#include "screen/keyq.h"
#include "screen/msg.h"
#include "screen/screen.h"

#include <algorithm>

namespace {

pane_set* cur_set = nullptr;

constexpr int MSG_AT_START = 1;
constexpr int MSG_AT_END = 2;

pane* sel(int which) {
    if (!cur_set) return nullptr;
    if (which == 0) return cur_set->master;
    if (which == 1) return cur_set->detail;
    return cur_set->focused;
}

scr_window* win() { return cur_set ? cur_set->window : nullptr; }

void draw_row(pane* p, int highlight, int item, int row) {
    if (p->draw) p->draw(highlight, item >= 0 && item < p->count ? item : -1, row, p->col, win());
}

void notify_change(pane* p, int on) {
    if (p->on_change) p->on_change(p, on);
}

void notify_focus(pane* p, int on) {
    if (p->on_focus) p->on_focus(p, on);
}

void highlight(pane* p, int on) {
    if (p && p->current >= 0 && p->current < p->count) draw_row(p, on, p->current, p->cur_row);
}

int last_row(pane* p) { return p->first_row + p->rows - 1; }

// The first visible item.
int top(pane* p) { return p->current - (p->cur_row - p->first_row); }

void draw_from(pane* p, int first_item) {
    for (int r = 0; r < p->rows; ++r) draw_row(p, 0, first_item + r, p->first_row + r);
}

// The detail pane follows a change of the master's current item.
void follow(pane* p) {
    if (!cur_set || p != cur_set->master || !cur_set->detail) return;
    pane_draw(cur_set->detail, 0);
    highlight(cur_set->detail, 1);
}

}  // namespace

void pane_set_start(pane_set* set, int current) {
    cur_set = set;
    if (!set || !set->master) return;
    pane* m = set->master;
    m->current = current;
    m->cur_row = m->first_row + std::min(m->rows, current + 1) - 1;
    set->focused = m;
    notify_change(m, 1);
}

void pane_set_first() {
    if (!cur_set || !cur_set->master) return;
    cur_set->focused = cur_set->master;
    notify_change(cur_set->master, 0);
}

void pane_set_current(pane_set* set) { cur_set = set; }
pane_set* pane_set_get() { return cur_set; }

void pane_draw(pane* p, int mode) {
    if (!p) return;
    if (p->count <= 0) {
        for (int r = 0; r < p->rows; ++r) draw_row(p, 0, -1, p->first_row + r);
        return;
    }
    int start;
    if (mode == 1) {
        start = top(p);
    } else if (mode == 2) {
        start = p->current - p->rows + 1;
        p->cur_row = last_row(p);
    } else {
        start = p->current;
        p->cur_row = p->first_row;
    }
    if (start < 0) {
        p->cur_row = p->first_row + p->current;
        start = 0;
    }
    for (int r = 0; r < p->rows; ++r) {
        int item = start + r;
        draw_row(p, item == p->current ? 1 : 0, item, p->first_row + r);
    }
}

void pane_highlight(int which, int on) { highlight(sel(which), on); }

int pane_next(int which) {
    pane* p = sel(which);
    if (!p || p->count <= 0) return -1;
    if (p->current >= p->count - 1) {
        status_show(msg_text(MSG_AT_END));
        return p->current;
    }
    highlight(p, 0);
    if (p->cur_row >= last_row(p))
        draw_from(p, top(p) + 1);
    else
        ++p->cur_row;
    notify_change(p, 0);
    ++p->current;
    highlight(p, 1);
    notify_change(p, 1);
    follow(p);
    return p->current;
}

int pane_prev(int which) {
    pane* p = sel(which);
    if (!p || p->count <= 0) return -1;
    if (p->current <= 0) {
        status_show(msg_text(MSG_AT_START));
        return p->current;
    }
    highlight(p, 0);
    if (p->cur_row <= p->first_row)
        draw_from(p, top(p) - 1);
    else
        --p->cur_row;
    notify_change(p, 0);
    --p->current;
    highlight(p, 1);
    notify_change(p, 1);
    follow(p);
    return p->current;
}

// After a page step: the change reported, the pane drawn again and the highlight moved.
static int paged(pane* p, int mode) {
    notify_change(p, 1);
    highlight(p, 0);
    pane_draw(p, mode);
    follow(p);
    highlight(p, 1);
    return p->current;
}

int pane_page_down(int which, int mode) {
    pane* p = sel(which);
    if (!p || p->count <= 0 || p->current >= p->count - 1) return -1;
    notify_change(p, 0);
    int first_visible = top(p);
    p->current += std::min(p->rows, p->count);
    if (p->current >= p->count) {
        p->current = p->count - 1;
        p->cur_row = p->first_row + std::min(p->rows, p->count - first_visible) - 1;
        mode = 1;
    }
    return paged(p, mode);
}

int pane_page_up(int which, int mode) {
    pane* p = sel(which);
    if (!p || p->count <= 0) return -1;
    notify_change(p, 0);
    p->current -= std::min(p->rows, p->count);
    if (p->current <= 0 || p->current + 1 < p->rows) {
        p->current = 0;
        p->cur_row = p->first_row;
        mode = 1;
    }
    return paged(p, mode);
}

// Moves the focus from one pane of the set to the other, when the focus is on `from` and `to`
// has lines; answers the focused pane's current line.
static int move_focus(pane* from, pane* to) {
    if (cur_set->focused != from) return cur_set->focused ? cur_set->focused->current : -1;
    if (!to || to->count <= 0) return -1;
    notify_focus(from, 0);
    cur_set->focused = to;
    notify_focus(to, 1);
    highlight(to, 1);
    return to->current;
}

int pane_focus_detail() {
    if (!cur_set) return -1;
    return move_focus(cur_set->master, cur_set->detail);
}

int pane_focus_master() {
    if (!cur_set) return -1;
    return move_focus(cur_set->detail, cur_set->master);
}

int pane_insert(int which) {
    pane* p = sel(which);
    if (!p || p->count <= 0) return -1;
    status_flush();
    for (int r = p->cur_row; r <= last_row(p); ++r) draw_row(p, 0, p->current - 1 + (r - p->cur_row), r);
    ++p->count;
    if (p->current < 0) p->current = 0;
    notify_change(p, 1);
    if (p->draw) p->draw(1, -1, p->cur_row, p->col, win());
    return p->current;
}

// The caller removes the item from its own data after the pane has moved on: the rows are
// drawn with the items as they were numbered before the removal.
int pane_delete(int which) {
    pane* p = sel(which);
    if (!p || p->count <= 0) return -1;
    if (p->current < 0) return -1;
    highlight(p, 0);
    status_flush();
    for (int r = p->cur_row; r <= last_row(p); ++r) draw_row(p, 0, p->current + 1 + (r - p->cur_row), r);
    --p->count;
    if (p->count > 0) {
        if (p->current < p->count) {
            notify_change(p, 1);
            follow(p);
        } else {
            // The removed item was the last: the previous one becomes current (the removed
            // index is beyond the items now, so its highlight draws nothing).
            pane_prev(which);
        }
    } else {
        p->current = -1;
        if (cur_set && p == cur_set->detail && cur_set->focused == p) {
            notify_focus(p, 0);
            cur_set->focused = cur_set->master;
            notify_focus(cur_set->master, 1);
        }
    }
    highlight(cur_set ? cur_set->focused : p, 1);
    return p->current;
}

int pane_mouse() {
    scr_window* w = win();
    if (!cur_set || !w) return -1;
    int r = mouse_row - w->row_c;
    pane* hit = nullptr;
    for (pane* p : {cur_set->master, cur_set->detail}) {
        if (!p || p->count <= 0) continue;
        int left = w->col_c - 1 + p->col;
        if (r >= p->first_row && r <= p->first_row + std::min(p->rows, p->count) - 1 && mouse_col >= left &&
            mouse_col <= left + p->width) {
            hit = p;
            break;
        }
    }
    if (!hit) return -1;
    if (hit == cur_set->focused) {
        if (r == hit->cur_row) return hit->current;
        notify_change(hit, 0);
        hit->current += r - hit->cur_row;
        hit->cur_row = r;
        notify_change(hit, 1);
    } else {
        if (cur_set->focused) notify_focus(cur_set->focused, 0);
        cur_set->focused = hit;
        notify_focus(hit, 1);
        hit->current += r - hit->cur_row;
        hit->cur_row = r;
    }
    if (hit->current < 0) hit->current = 0;
    if (hit->current >= hit->count) hit->current = hit->count - 1;
    pane_redraw_both();
    return hit->current;
}

void pane_redraw_both() {
    if (!cur_set) return;
    highlight(cur_set->master, 0);
    highlight(cur_set->detail, 0);
    pane_draw(cur_set->master, 1);
    pane_draw(cur_set->detail, 1);
    highlight(cur_set->master, 1);
    highlight(cur_set->detail, 1);
}

int pane_cur_row(int which) { pane* p = sel(which); return p ? p->cur_row : -1; }
int pane_col(int which) { pane* p = sel(which); return p ? p->col : -1; }
int pane_current(int which) { pane* p = sel(which); return p ? p->current : -1; }
int pane_count(int which) { pane* p = sel(which); return p ? p->count : 0; }
int pane_first_row(int which) { pane* p = sel(which); return p ? p->first_row : -1; }
int pane_rows(int which) { pane* p = sel(which); return p ? p->rows : 0; }
int pane_width(int which) { pane* p = sel(which); return p ? p->width : 0; }
int pane_detail_focused() { return cur_set && cur_set->focused && cur_set->focused == cur_set->detail ? 1 : 0; }
