// The multi-column list: a grid of cells, items running down a column and on into the next,
// shown a page at a time.
#include "foundation/catalogue.h"
#include "screen/keyq.h"
#include "screen/lists.h"
#include "screen/msg.h"
#include "screen/screen.h"

#include "screen/list_state.h"

namespace {

clist_state cl = {nullptr, 0, 0, 0, 0, 0, 1, 1, 1, 0, -1, nullptr};

constexpr int MSG_AT_START = 1;
constexpr int MSG_AT_END = 2;

int page_size() { return cl.rows * cl.cols; }

// Draws cell k of the current page with an item (-1 or out of range: empty).
void draw_cell(int highlight, int item, int k) {
    if (!cl.draw) return;
    int r = k % cl.rows, c = k / cl.rows;
    cl.draw(highlight, item >= 0 && item < cl.count ? item : -1, cl.first_row + r, cl.first_col + c * cl.col_width,
            cl.window);
}

// Places the current item's cell.
void settle() {
    int k = cl.current - cl.page * page_size();
    cl.row = k % cl.rows;
    cl.col = k / cl.rows;
}

void highlight(int on) {
    if (cl.current >= 0 && cl.current < cl.count) draw_cell(on, cl.current, cl.current - cl.page * page_size());
}

void draw_page() {
    for (int k = 0; k < page_size(); ++k) draw_cell(0, cl.page * page_size() + k, k);
}

int last_page() {
    int ps = page_size();
    return cl.count / ps - (cl.count % ps == 0 ? 1 : 0);
}

}  // namespace

void clist_init(scr_window* window, int first_row, int first_col, int col_width, int rows, int cols, int count,
                clist_draw_fn draw) {
    if (rows < 1) rows = 1;
    if (cols < 1) cols = 1;
    if (col_width < 1) col_width = 1;
    cl = {window, 0, 0, 0, first_row, first_col, col_width, rows, cols, count, -1, draw};
}

clist_state* clist_push() { return list_state_save(cl); }

void clist_pop(clist_state* saved) { list_state_restore(cl, saved); }

int clist_show_page(int page, int mode) {
    if (cl.count <= 0) return -1;
    int ps = page_size();
    if (cl.count <= ps || page < 0) {
        cl.page = 0;
        cl.current = 0;
    } else if (page > last_page()) {
        cl.page = last_page();
        cl.current = cl.count - 1;
    } else {
        cl.page = page;
        int last = page * ps + ps - 1;
        cl.current = mode == 0 ? page * ps : (last < cl.count ? last : cl.count - 1);
    }
    settle();
    draw_page();
    highlight(1);
    return cl.current;
}

int clist_page_next(int mode) { return clist_show_page(cl.page + 1, mode); }
int clist_page_prev(int mode) { return clist_show_page(cl.page - 1, mode); }

int clist_next() {
    if (cl.count <= 0) return -1;
    if (cl.current >= cl.count - 1) {
        status_show(msg_text(MSG_AT_END));
        return cl.current;
    }
    highlight(0);
    ++cl.current;
    if (cl.current - cl.page * page_size() >= page_size()) return clist_show_page(cl.page + 1, 0);
    settle();
    highlight(1);
    return cl.current;
}

int clist_prev() {
    if (cl.count <= 0) return -1;
    if (cl.current <= 0) {
        status_show(msg_text(MSG_AT_START));
        return cl.current;
    }
    highlight(0);
    --cl.current;
    if (cl.current < cl.page * page_size()) return clist_show_page(cl.page - 1, 1);
    settle();
    highlight(1);
    return cl.current;
}

int clist_right() {
    if (cl.count <= 0) return -1;
    if (cl.cols == 1 || cl.current < 0 || cl.current + cl.rows >= cl.count) return cl.current;
    if (cl.col >= cl.cols - 1) return clist_show_page(cl.page + 1, 0);
    highlight(0);
    cl.current += cl.rows;
    settle();
    highlight(1);
    return cl.current;
}

int clist_left() {
    if (cl.count <= 0) return -1;
    if (cl.cols == 1 || cl.current - cl.rows < 0) return cl.current;
    if (cl.col == 0) return clist_show_page(cl.page - 1, 1);
    highlight(0);
    cl.current -= cl.rows;
    settle();
    highlight(1);
    return cl.current;
}

int clist_goto(int item) {
    if (item < 0 || item >= cl.count) return -1;
    cl.page = item / page_size();
    cl.current = item;
    settle();
    draw_page();
    highlight(1);
    return cl.current;
}

void clist_insert() {
    status_flush();
    if (cl.current < 0) {
        cl.current = 0;
        cl.page = 0;
        settle();
    }
    int k0 = cl.current - cl.page * page_size();
    ++cl.count;
    for (int k = k0; k < page_size(); ++k) draw_cell(0, cl.page * page_size() + k, k);
    draw_cell(1, -1, k0);
}

// The caller removes the item from its own data after the list has moved on: the cells are
// drawn with the items as they were numbered before the removal.
void clist_delete() {
    if (cl.current < 0 || cl.count <= 0) return;
    status_flush();
    int k0 = cl.current - cl.page * page_size();
    for (int k = k0; k < page_size(); ++k) draw_cell(0, cl.page * page_size() + k + 1, k);
    --cl.count;
    if (cl.current < cl.count) {
        highlight(1);
    } else if (cl.count == 0) {
        cl.current = -1;
    } else {
        // The removed item was the last: the previous one becomes current.
        --cl.current;
        if (cl.current < cl.page * page_size()) {
            clist_show_page(cl.page - 1, 1);
        } else {
            settle();
            highlight(1);
        }
    }
}

void clist_redraw() {
    if (cl.count <= 0) return;
    draw_page();
    highlight(1);
}

void clist_highlight(int on) { highlight(on); }

int clist_mouse() {
    scr_window* w = cl.window ? cl.window : scr_default;
    if (!w || cl.count <= 0) return -1;
    int r = mouse_row - w->row_c, c = mouse_col - w->col_c;
    if (r < cl.first_row || r > cl.first_row + cl.rows - 1) return -1;
    if (c < cl.first_col || c > cl.first_col + cl.cols * cl.col_width) return -1;
    int cell_col = (c - cl.first_col) / cl.col_width;
    if (cell_col >= cl.cols) return -1;
    int item = cl.page * page_size() + cell_col * cl.rows + (r - cl.first_row);
    if (item == cl.current) return item;
    if (item >= cl.count) return -1;
    highlight(0);
    cl.current = item;
    settle();
    highlight(1);
    return item;
}

int clist_page() { return cl.page; }
int clist_row() { return cl.row; }
int clist_col() { return cl.col; }
int clist_current() { return cl.current; }
int clist_count() { return cl.count; }
int clist_page_size() { return page_size(); }
int clist_col_width() { return cl.col_width; }
