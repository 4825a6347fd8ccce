// Pane sets: a master and a detail scrolling list side by side in one window, the detail
// following the master's current item. One pane has the focus. Panes are caller-owned and
// caller-drawn; the change callbacks let the caller refill the detail pane.
#pragma once

struct scr_window;
struct pane;

using pane_draw_fn = void (*)(int highlight, int item, int row, int col, scr_window* window);
using pane_notify_fn = void (*)(pane* p, int on);

struct pane {
    int first_row;  // first row of the pane in the window
    int col;        // column, passed to the draw callback
    int rows;       // rows shown
    int width;      // columns (for mouse hits)
    int cur_row;    // row of the current item
    int count;
    int current;    // -1 none
    pane_draw_fn draw;          // item -1: empty row; highlight 1: the focused current item
    pane_notify_fn on_focus;    // 0 when the pane loses the focus, 1 when it gains it
    pane_notify_fn on_change;   // 0 before and 1 after its current item or page changes
};

struct pane_set {
    scr_window* window;
    pane* master;
    pane* detail;
    pane* focused;
};

// Pane selectors: 0 the master, 1 the detail pane, any other value the focused pane.
void pane_set_start(pane_set* set, int current);
void pane_set_first();
void pane_set_current(pane_set* set);
pane_set* pane_set_get();

int pane_next(int which);
int pane_prev(int which);
int pane_page_down(int which, int mode);
int pane_page_up(int which, int mode);
int pane_focus_detail();
int pane_focus_master();
int pane_insert(int which);
int pane_delete(int which);
int pane_mouse();
// mode 1: the current item stays on its row; 2: on the last row; otherwise on the first row.
void pane_draw(pane* p, int mode);
void pane_redraw_both();
void pane_highlight(int which, int on);

int pane_cur_row(int which);
int pane_col(int which);
int pane_current(int which);
int pane_count(int which);
int pane_first_row(int which);
int pane_rows(int which);
int pane_width(int which);
int pane_detail_focused();
