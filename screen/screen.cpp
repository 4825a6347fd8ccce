// The screen: opening, closing, its size and the default window.
#include "foundation/message_box.h"
#include "screen/batch_log.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/lists.h"
#include "screen/manual.h"
#include "screen/msg.h"
#include "screen/pane.h"
#include "screen/runtime.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"

// Keeps one hidden root window and the limits on its size. scr_open creates the root and raises
// the limits to 255; scr_set_size and scr_default_window open the screen when they need it.
// scr_close deletes the root but leaves the limits and windowed as they are; scr_reset_state puts
// those back too.
static int max_rows = SCR_NOMINAL_ROWS;
static int max_cols = SCR_NOMINAL_COLS;
static bool closed = true;
static bool windowed = false;

int scr_max_rows() { return max_rows; }
int scr_max_cols() { return max_cols; }
bool scr_closed() { return closed; }
bool scr_windowed() { return windowed; }
scr_window* scr_root = nullptr;
scr_window* scr_default = nullptr;
scr_window* scr_input_window = nullptr;
scr_window* scr_active_window = nullptr;

int real_cmp(double a, double b) {
    double d = a - b;
    if (d < -0.000001) return -1;
    if (d > 0.000001) return 1;
    return 0;
}

static void screen_box(const char* caption, const char* text, int) { scr_system_box(caption, text); }

void scr_open() {
    closed = false;
    message_box_hook = screen_box;  // the run-time's boxes are the screen's from now on
    // A repeated call keeps the existing root and its size.
    if (scr_root) return;
    scr_root = win_create(nullptr, SW_HIDDEN, 1, 1, 0, 0);
    if (!scr_root) return;
    if (!batch_mode) gui_win_show(scr_root, nullptr, 0);
    // 255 is the largest value the uint8_t whole-cell copies of a size can hold.
    max_rows = 255;
    max_cols = 255;
    windowed = true;
}

void scr_close() {
    if (!scr_root) return;
    scr_window* root = scr_root;
    win_delete(root);
    scr_root = nullptr;
    scr_active_window = nullptr;
    scr_input_window = nullptr;
    closed = true;
    if (batch_mode) batch_log_close();
}

void scr_reset_state() {
    scr_close();
    scr_quiet = 0;
    batch_log_close();  // when the screen was never opened
    scr_default = nullptr;
    scr_input_window = scr_active_window = nullptr;
    closed = true;
    windowed = false;
    max_rows = SCR_NOMINAL_ROWS;
    max_cols = SCR_NOMINAL_COLS;
    // Only the screen's own hook is removed; one that has since replaced it stays.
    if (message_box_hook == screen_box) message_box_hook = nullptr;
    batch_mode = 0;
    interrupt_state = 0;
    status_keep = 0;
    alarm_interrupts_waits = 0;
    input_timeout_countdown = 0;
    help_pending = help_shown = nullptr;
    field_own_help = 0;
    status_pending = 0;
    status_pending_text[0] = 0;
    key_ring_read = key_ring_write = 0;
    input_mode = 0;
    key_state = 0;
    key_wait_count = 0;
    key_interrupted = 0;
    dblclick_pending = 0;
    mouse_row = mouse_col = mouse_obj_id = 0;
    wheel_dir = 0;
    help_forget_manuals_dir();
    input_reset_state();
    scrctl_reset_state();
    // No list, multi-column list or pane set runs.
    slist_init(nullptr, 0, 0, 0, nullptr);
    clist_init(nullptr, 0, 0, 1, 1, 1, 0, nullptr);
    pane_set_current(nullptr);
    current_button_index = 0;
    input_active = 0;
}

// Rows and columns are checked separately, and a value outside 1 to the limit leaves that
// dimension as it was: 30.5 and 0 set the height to 30.5, its whole-cell copy to 30, and keep the
// width.
void scr_set_size(double rows, double cols) {
    if (closed) scr_open();
    if (!scr_root) return;
    if (rows >= 1 && rows <= max_rows) {
        scr_root->height = rows;
        scr_root->height_c = uint8_t(rows);
    }
    if (cols >= 1 && cols <= max_cols) {
        scr_root->width = cols;
        scr_root->width_c = uint8_t(cols);
    }
    if (!batch_mode) gui_resize_screen();
}

void scr_set_size_i(int rows, int cols) { scr_set_size(rows, cols); }

// The title counts only on the call that creates the window; later calls return the same window
// with its title unchanged.
scr_window* scr_default_window(const char* title) {
    if (scr_default) return scr_default;
    scr_open();
    if (!scr_root) return nullptr;
    scr_default = win_create(scr_root, SW_POPUP, SCR_NOMINAL_ROWS - 1, SCR_NOMINAL_COLS, 0, 0);
    if (scr_default) win_set_title(scr_default, title);
    return scr_default;
}
