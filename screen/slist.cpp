// The scrolling list: one item per row between a first and a last row of a window.
#include "foundation/catalogue.h"
#include "screen/keyq.h"
#include "screen/lists.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"

#include "screen/list_state.h"

namespace {

// Moves a current item through a list whose data stays with the caller: sl holds the count, the
// current index and its row, and the draw callback paints an item by index, or blanks a row for
// -1. Inside the visible rows slist_next and slist_prev shift just the marker; at an edge they
// repaint the rows. The functions share this one state, so slist_init comes first, and slist_push
// and slist_pop bracket the use of another list.
slist_state sl = {nullptr, 0, 0, 0, 0, -1, nullptr};

// Messages of the list ends.
constexpr int MSG_AT_START = 1;
constexpr int MSG_AT_END = 2;

void draw(int item, int row) {
    if (sl.draw) sl.draw(item >= 0 && item < sl.count ? item : -1, row, sl.window);
}

void marker_off() { win_list_set_current(sl.window, nullptr, -1); }

// Marks of another row stay when a row is marked, so the old mark goes first.
void marker_on() {
    win_list_set_current(sl.window, nullptr, -1);
    win_list_set_current(sl.window, nullptr, sl.row);
    // Index 4 of 20 items gives 25 and the last item 100; the first item or an empty list gives 1.
    int pct = sl.current <= 0 || sl.count <= 0 ? 1 : (sl.current + 1) * 100 / sl.count;
    win_scrollbar_set(sl.window, pct);
}

// Draws every row with `top` on the first row (items outside the list blank their rows).
void fill_from(int top) {
    for (int r = sl.first_row; r <= sl.last_row; ++r) draw(top + (r - sl.first_row), r);
}

int height() { return sl.last_row - sl.first_row + 1; }

}  // namespace

// Draws nothing. With current at -1, the first slist_next or slist_prev shows item 0 on the first
// row.
void slist_init(scr_window* window, int first_row, int last_row, int count, slist_draw_fn draw_fn) {
    sl = {window, first_row, last_row, first_row, count, -1, draw_fn};
}

slist_state* slist_push() { return list_state_save(sl); }

void slist_pop(slist_state* saved) { list_state_restore(sl, saved); }

int slist_show(int item, int mode) {
    marker_off();
    scr_window* w = sl.window ? sl.window : scr_default;
    if (w) win_clear_area_i(w, sl.first_row, 0, height(), w->width_c, 1);
    if (sl.count <= 0) {
        sl.current = -1;
        sl.row = sl.first_row;
        // Starts so far below zero that even the last row gets a negative index: 10 rows run from
        // -11 to -2.
        fill_from(-height() - 1);
        return 0;
    }
    if (item < 0) item = 0;
    if (item >= sl.count) item = sl.count - 1;
    if (mode < 0) {
        sl.row = sl.last_row;
    } else if (mode == 0) {
        // Rows 2 to 12 give mid 5: item 3 goes to row 5 with item 0 on top, item 20 to row 7 with
        // item 15 on top, so no blank rows open above the list.
        int mid = (sl.last_row - sl.first_row) / 2;
        sl.row = sl.first_row + (item < mid ? item : mid);
    } else {
        sl.row = sl.first_row;
    }
    sl.current = item;
    fill_from(item - (sl.row - sl.first_row));
    marker_on();
    return sl.current;
}

int slist_next() {
    if (sl.count <= 0) return sl.current;
    if (sl.current < 0) return slist_show(0, 1);
    if (sl.current >= sl.count - 1) {
        status_show(msg_text(MSG_AT_END));
        return sl.current;
    }
    ++sl.current;
    if (sl.row >= sl.last_row) {
        marker_off();
        sl.row = sl.last_row;
        fill_from(sl.current - (sl.last_row - sl.first_row));
    } else {
        ++sl.row;
    }
    marker_on();
    return sl.current;
}

static int prev(bool marker) {
    if (sl.count <= 0) return sl.current;
    if (sl.current < 0) return slist_show(0, 1);
    if (sl.current <= 0) {
        status_show(msg_text(MSG_AT_START));
        return sl.current;
    }
    --sl.current;
    if (sl.row <= sl.first_row) {
        marker_off();
        sl.row = sl.first_row;
        fill_from(sl.current);
    } else {
        --sl.row;
    }
    if (marker)
        marker_on();
    else
        marker_off();
    return sl.current;
}

int slist_prev() { return prev(true); }
int slist_prev_plain() { return prev(false); }

// Pages from the current item, not from the rows shown: with item 4 current, item 5 comes onto the
// first row.
int slist_page_down() {
    if (sl.count <= 0 || sl.current >= sl.count - 1) return sl.current;
    marker_off();
    fill_from(sl.current + 1);
    ++sl.current;
    sl.row = sl.first_row;
    marker_on();
    return sl.current;
}

int slist_page_up() {
    if (sl.count <= 0 || sl.current <= 0) return sl.current;
    marker_off();
    --sl.current;
    sl.row = sl.last_row;
    fill_from(sl.current - (sl.last_row - sl.first_row));
    marker_on();
    return sl.current;
}

// Only makes room: the new index becomes current on the last row but is neither drawn nor marked,
// so slist_draw_current can paint it once the caller has its data.
int slist_append() {
    marker_off();
    status_flush();
    win_scroll_rows(sl.window, sl.first_row, sl.last_row, 1);
    sl.current = sl.count;
    sl.row = sl.last_row;
    ++sl.count;
    return sl.current;
}

// The caller removes the item from its own data after the list has moved on: the item that
// comes into the last row is counted as it was before the removal.
void slist_delete() {
    if (sl.current < 0 || sl.count <= 0) return;
    marker_off();
    status_flush();
    win_scroll_rows(sl.window, sl.row, sl.last_row, 1);
    int old_count = sl.count--;
    if (sl.count == 0) {
        sl.current = -1;
        draw(-1, sl.row);
        return;
    }
    if (sl.current == old_count - 1) {
        if (sl.row != sl.first_row) {
            --sl.current;
            --sl.row;
        } else {
            // The last item stood alone on the first row: show the list again ending with
            // the new last item.
            slist_show(sl.count - 1, -1);
            return;
        }
    } else {
        // With rows 1 to 10 and item 4 on row 5, item 9 was on the last row, so item 4 + 5 + 1 =
        // 10 comes in.
        int n = sl.current + (sl.last_row - sl.row) + 1;
        // Calls sl.draw directly, since draw would test n against the already reduced count and
        // blank the old last item.
        if (sl.draw) sl.draw(n < old_count ? n : -1, sl.last_row, sl.window);
    }
    marker_on();
}

int slist_mouse() {
    scr_window* w = sl.window ? sl.window : scr_default;
    if (!w || sl.count <= 0) return -1;
    int r = mouse_row - w->row_c;
    if (r < sl.first_row || r > sl.last_row) return -1;
    int diff = r - sl.row;
    if (sl.current < 0) sl.current = 0;
    // From item 7 on row 3, a click on row 5 leads to item 9. A click on a blank row below the
    // last item stops at that item with the end message.
    for (; diff > 0; --diff) {
        if (sl.current >= sl.count - 1) {
            status_show(msg_text(MSG_AT_END));
            break;
        }
        ++sl.current;
        if (sl.row < sl.last_row) ++sl.row;
    }
    for (; diff < 0; ++diff) {
        if (sl.current <= 0) {
            status_show(msg_text(MSG_AT_START));
            break;
        }
        --sl.current;
        if (sl.row > sl.first_row) --sl.row;
    }
    draw(sl.current, sl.row);
    marker_on();
    return sl.current;
}

void slist_draw_current() {
    if (sl.current >= 0) draw(sl.current, sl.row);
}

int slist_current() { return sl.current; }
int slist_count() { return sl.count; }
int slist_row() { return sl.row; }
