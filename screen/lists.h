// Two list engines over caller-drawn items: the scrolling list (one item per row between a
// first and a last row) and the multi-column list (items down a column, then on into the next,
// a page at a time). Neither holds the items: the draw callback paints item n (item -1 blanks
// the row or cell). Each engine keeps one current state; a nested list pushes it before its
// init and pops it after.
#pragma once

struct scr_window;
struct scr_object;

using slist_draw_fn = void (*)(int item, int row, scr_window* window);
using clist_draw_fn = void (*)(int highlight, int item, int row, int col, scr_window* window);

// Scrolling list.
struct slist_state {
    scr_window* window;
    int first_row, last_row;
    int row;      // row of the current item
    int count;
    int current;  // -1 none
    slist_draw_fn draw;
};
void slist_init(scr_window* window, int first_row, int last_row, int count, slist_draw_fn draw);
slist_state* slist_push();           // a saved copy, null when memory is exhausted
void slist_pop(slist_state* saved);  // restores and frees it; null restores nothing
// mode below 0: the item on the last row; 0 in the middle; above 0 on the first row.
int slist_show(int item, int mode);
int slist_next();
int slist_prev();
int slist_prev_plain();
int slist_page_down();
int slist_page_up();
int slist_append();
void slist_delete();
int slist_mouse();
void slist_draw_current();
int slist_current();
int slist_count();
int slist_row();

// Multi-column list.
struct clist_state {
    scr_window* window;
    int page;
    int row, col;  // cell of the current item: row and column position on the page
    int first_row, first_col, col_width;
    int rows, cols;
    int count;
    int current;  // -1 none
    clist_draw_fn draw;
};
void clist_init(scr_window* window, int first_row, int first_col, int col_width, int rows, int cols, int count,
                clist_draw_fn draw);
clist_state* clist_push();
void clist_pop(clist_state* saved);
// mode 0 makes the page's first item current, non-zero its last.
int clist_show_page(int page, int mode);
int clist_page_next(int mode);
int clist_page_prev(int mode);
int clist_next();
int clist_prev();
int clist_right();
int clist_left();
int clist_goto(int item);
void clist_insert();
void clist_delete();
void clist_redraw();
void clist_highlight(int on);
int clist_mouse();
int clist_page();
int clist_row();
int clist_col();
int clist_current();
int clist_count();
int clist_page_size();
int clist_col_width();

// The row marker of the window's review area or data grid (object null: the first of the
// window): -1 removes the marks.
void win_list_set_current(scr_window* window, scr_object* object, int row);
