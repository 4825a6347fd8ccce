/*
 * Passes requests from the screen model to the one installed back end, after checking that the
 * back end and the target exist. Showing comes first: it is what gives a window its `term` and an
 * object its `control`, and many later calls are dropped while these are null. Some state is kept
 * here whatever the back end does: the input and active window, and the pointers cleared on
 * destruction. The rules for ending a field entry and for trimming or returning its text use no
 * back end, so different back ends can share them.
 */
#include "screen/gui.h"

#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/batch_log.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Not owned: installing another back end neither deletes nor tells the earlier one, so the
// installer must keep it alive until a different pointer or null is set.
static gui_backend* backend = nullptr;

void gui_set_backend(gui_backend* b) { backend = b; }
gui_backend* gui_get_backend() { return backend; }

int gui_win_show(scr_window* window, const char* title, int mode) {
    if (!backend || !window) return -1;
    return backend->win_show(window, title, mode);
}

// `term` is cleared even without a back end, so a second call does not reach win_destroy and later
// calls treat the window as not shown.
void gui_win_destroy(scr_window* window) {
    if (!window) return;
    // Input moves to the parent while this window still has its `term`, so the input and active
    // window globals do not keep pointing at a destroyed window. With a null parent both globals
    // become null.
    if (window == scr_input_window) gui_set_input_window(window->parent, 0);
    if (backend && window->term) backend->win_destroy(window);
    window->term = nullptr;
}

void gui_win_set_flags(scr_window* window, int mode, uint32_t bits) {
    if (backend && window && window->term) backend->win_set_flags(window, mode, bits);
}

// Both globals change even when there is no back end or the window is not shown yet; just the
// activation is skipped. They are set before win_activate, which relies on the window already
// being the input window.
void gui_set_input_window(scr_window* window, int repaint) {
    scr_input_window = window;
    scr_active_window = window;
    if (backend && window && window->term) backend->win_activate(window, repaint);
}

// Kinds that have a control class.
static bool has_control_class(int kind) {
    switch (kind) {
    case SK_ENTRY: case SK_TEXT: case SK_BUTTON: case SK_BOX: case SK_REVIEW: case SK_PICTURE:
    case SK_GRID: case SK_GRID_COLUMN: case SK_CHECK: case SK_RADIO:
        return true;
    default:
        return false;
    }
}

// The third argument is ignored. Texts and boxes keep their text but are not activated; reviews,
// pictures and grids lose both text and activation. Entries, buttons, grid columns, check boxes
// and radio buttons pass both through as given.
int gui_sobj_show(scr_object* object, const char* text, int, int activate) {
    if (!backend || !object || !has_control_class(object->kind)) return -1;
    switch (object->kind) {
    case SK_TEXT: case SK_BOX:
        activate = 0;
        break;
    case SK_REVIEW: case SK_PICTURE: case SK_GRID:
        text = nullptr;
        activate = 0;
        break;
    default:
        break;
    }
    return backend->sobj_show(object, text, activate);
}

// An object without a control gives 0, not -1: there is nothing on the screen to change, and this
// test comes before the one for a back end. An existing control with no back end, or of a kind
// without a control class, gives -1.
int gui_sobj_modify(scr_object* object, int mode, uint32_t bits, double row, double col, int fg, int bg,
                    const char* text) {
    if (!object || !object->control) return 0;
    if (!backend || !has_control_class(object->kind)) return -1;
    switch (object->kind) {
    // The caller's mode, bits and position are dropped here, with -1 standing in for row and
    // column.
    case SK_BOX:  // caption and colours
        return backend->sobj_modify(object, 0, 0, -1, -1, fg, bg, text);
    // Colours and text are dropped here, whatever the caller passed.
    case SK_REVIEW: case SK_PICTURE: case SK_GRID:  // mode, bits and position
        return backend->sobj_modify(object, mode, bits, row, col, 0, 0, nullptr);
    default:
        return backend->sobj_modify(object, mode, bits, row, col, fg, bg, text);
    }
}

// The pointer is cleared even when no back end is there to destroy the control, so a repeated call
// does nothing more.
void gui_sobj_destroy(scr_object* object) {
    if (object && object->control && backend) backend->sobj_destroy(object);
    if (object) object->control = nullptr;
}

void gui_status_text(const char* text, int message_style, int status_only) {
    if (backend) backend->status_text(text ? text : "", message_style, status_only);
}

void gui_beep() {
    if (backend) backend->beep();
}

void gui_resize_screen() {
    if (backend) backend->resize_screen();
}

int gui_get_key(scr_window* window, int default_button) {
    if (!backend || !window || !window->term) return -1;
    return backend->get_key(window, default_button);
}

void gui_to_front(int attached) {
    if (backend) backend->to_front(attached);
}

int gui_message_box(const char* caption, const char* text) {
    if (!backend) return -1;
    return backend->message_box(caption ? caption : "", text ? text : "");
}

void* gui_load_picture(const char* name) {
    if (!name || !backend) return nullptr;
    return backend->picture_load(name);
}

void gui_release_picture(void* picture) {
    if (picture && backend) backend->picture_release(picture);
}

bool gui_key_held(int vk) { return backend && backend->key_held(vk); }

long gui_main_window() { return backend ? backend->main_window() : 0; }

void gui_sobj_set_pos(scr_object* object, int percent) {
    if (backend && object && object->control && (object->kind == SK_REVIEW || object->kind == SK_GRID))
        backend->sobj_set_pos(object, percent);
}

// A grid takes any row, a review just rows from row_c on: with row_c 5, row 4 is ignored and row 5
// is passed on.
void gui_sobj_show_row(scr_object* object, int row) {
    if (!backend || !object || !object->control) return;
    if (object->kind == SK_GRID || (object->kind == SK_REVIEW && row >= object->row_c))
        backend->sobj_show_row(object, row);
}

void gui_list_set_rows(scr_object* grid, int first, int last, int remove) {
    if (backend && grid && grid->control && grid->kind == SK_GRID) backend->list_set_rows(grid, first, last, remove);
}

void gui_list_clear_rows(scr_object* grid, int first, int last) {
    if (backend && grid && grid->control && grid->kind == SK_GRID) backend->list_clear_rows(grid, first, last);
}

void gui_grid_refresh(scr_object* grid) {
    if (backend && grid && grid->control && grid->kind == SK_GRID) backend->grid_refresh(grid);
}

// Clears the window's focus object, makes the window the input window without a repaint, and reads
// one key from the queue. input_mode is set just for the time of key_get and reset with key_state
// afterwards, so later code does not find this wait's settings. On the early return none of this
// state is touched.
int gui_activate(scr_window* window) {
    if (!backend || !window || !window->term) return -1;
    window->focus = nullptr;
    gui_set_input_window(window, 0);
    input_mode = IM_CHARS | IM_MOUSE_POS;
    int key = key_get();
    input_mode = 0;
    key_state = 0;
    return key;
}

int gui_edit_field(scr_object* object, char* buffer, int length, int options) {
    if (!backend || !object || !object->control) return -1;
    return backend->edit_field(object, buffer, length, options);
}

// The function key is zeroed first, so the caller reads 0 when there is no back end or when the
// back end leaves it unwritten.
int gui_end_key(int* fkey) {
    if (fkey) *fkey = 0;
    return backend ? backend->end_key(fkey) : 0;
}

int gui_edit_end_move(int key) {
    switch (key) {
    case KEY_PAGEDOWN: case KEY_END: return MOVE_BY_END;
    case KEY_DOWN: return MOVE_BY_DOWN;
    case KEY_UP: return MOVE_BY_UP;
    case KEY_LEFT: return MOVE_BY_LEFT;
    case KEY_RIGHT: return MOVE_BY_RIGHT;
    case KEY_BACKTAB: return MOVE_BY_BACKTAB;
    case KEY_MOUSE_POS: return MOVE_BY_POINTER;
    // The key is cut to 16 bits before the range test, so a negative int with the same low bits
    // also matches: -32767 becomes 0x8001 and counts as a function key. 0x8000 itself is outside
    // the range, 0x8018 is the last code inside, and other keys give 0.
    default: {
        auto u = uint16_t(key);
        return u > 0x8000 && u <= 0x8018 ? MOVE_BY_FKEY : 0;
    }
    }
}

// The first test must come before the second, because both look at the sideways keys: Up gives
// EDIT_END_TEXT in a window that keeps edits and falls through to EDIT_END_RESTORE in others.
// KEY_MOUSE_POS has an indicator bit in gui_edit_end_move but still ends as EDIT_END_KEY here.
int gui_edit_end_rule(int key, uint32_t window_flags) {
    bool keeps = window_flags & SW_KEEPS_EDITS;
    bool fkey = gui_edit_end_move(key) == MOVE_BY_FKEY;
    bool sideways = key == KEY_LEFT || key == KEY_RIGHT || key == KEY_UP || key == KEY_BACKTAB;
    if (key == KEY_PAGEDOWN || key == KEY_END || key == KEY_DOWN || fkey || (keeps && sideways)) return EDIT_END_TEXT;
    if (key == KEY_HOME || key == KEY_PAGEUP || sideways) return EDIT_END_RESTORE;
    return EDIT_END_KEY;
}

// The two trims exclude each other: a right-aligned "  12 " becomes "12 " with its trailing blank
// kept, while a one-row "ab  " becomes "ab". A taller field that is not right-aligned gets its
// text back unchanged.
std::string gui_entry_text(const scr_object* o, const std::string& text) {
    std::string t = text;
    if (o->flags & SO_RIGHT) {
        // An all-blank or empty text has no first non-blank, and min turns that npos into the
        // size, so everything is erased.
        t.erase(0, std::min(t.size(), t.find_first_not_of(' ')));
    } else if (o->height_c <= 1) {
        // The cut comes before the trim, so blanks that end up last through the cut go too. The
        // cast to unsigned char keeps bytes above 0x7F, negative where char is signed, from being
        // trimmed as control characters.
        t = t.substr(0, 1023);
        while (!t.empty() && (unsigned char)t.back() <= ' ') t.pop_back();
    }
    return t;
}

// The buffer needs room for max(length, 1) + 1 bytes, because a cleared field writes one blank and
// a NUL even when length is 0. With "abc" unchanged, options 0 gives 0 and an empty buffer, and
// option 0x1 gives 3; adding 0x20 makes it 0 again when Down ended the entry.
int gui_edit_result(const char* start, size_t start_length, const char* text, size_t text_length, int length,
                    int options, int key, char* buffer) {
    // Compares the full texts, before the cut to length. Testing the sizes first keeps memcmp
    // inside both.
    bool same = text_length == start_length && std::memcmp(text, start, text_length) == 0;
    int n = int(std::min(text_length, size_t(std::max(length, 0))));
    if (n < 1) {
        // Without the blank, a cleared field would return 0 like an unchanged one; a field that
        // was empty from the start does return 0.
        if (start_length) text = " ", n = 1;
    } else if (same && (!(options & 0x1) || ((options & 0x20) && key == KEY_DOWN))) {
        n = 0;
    }
    std::memcpy(buffer, text, size_t(n));
    buffer[n] = 0;
    return n;
}

int gui_edit_cell(scr_object* object, int row, char* buffer, int length, int options) {
    if (!backend || !object || object->kind != SK_GRID_COLUMN || !object->control) return -1;
    return backend->edit_cell(object, row, buffer, length, options);
}

int gui_check_input(scr_object* object) {
    if (!backend || !object || (object->kind != SK_CHECK && object->kind != SK_RADIO) || !object->control) return -1;
    return backend->check_input(object);
}

void gui_drain_messages() {
    event_loop& loop = app_loop();
    if (!loop.quitting()) loop.dispatch(false);
}

// The buffer is emptied before the other checks, so a caller that gave room gets a valid string on
// every path. Reviews, pictures, grids and grid columns give 0.
int gui_sobj_get_text(scr_object* object, char* buffer, int length) {
    if (!buffer || length <= 0) return 0;
    buffer[0] = 0;
    if (!backend || !object || !object->control) return 0;
    switch (object->kind) {
    case SK_ENTRY: case SK_TEXT: case SK_BUTTON: case SK_BOX: case SK_CHECK: case SK_RADIO:
        return backend->sobj_get_text(object, buffer, length);
    default:
        return 0;
    }
}

void gui_sobj_set_sort_mark(scr_object* object, int value) {
    if (backend && object && object->control) backend->sobj_set_sort_mark(object, value);
}

void gui_caret_on(scr_window* window) {
    if (backend && window && window->term) backend->caret(window, 1, -1, -1);
}

// Unlike the other caret calls this lets a null window through, which means the caret wherever it
// is; a window that is not shown is still skipped.
void gui_caret_off(scr_window* window) {
    if (backend && (!window || window->term)) backend->caret(window, 0, -1, -1);
}

void gui_caret_move(scr_window* window, int row, int col) {
    if (backend && window && window->term) backend->caret(window, 2, row, col);
}

int gui_win_initial_view(scr_window* window) {
    if (!backend || !window || !window->term) return 0;
    return backend->win_initial_view(window);
}

// A null name from the back end becomes an empty string, so callers need no null test.
const char* gui_win_view_name(scr_window* window) {
    if (!backend || !window || !window->term) return "";
    const char* name = backend->win_view_name(window);
    return name ? name : "";
}

static void frame_text(gui_backend::frame_text_kind kind, const char* text) {
    if (backend) backend->set_frame_text(kind, text ? text : "");
}

void gui_set_menu_title(const char* text) { frame_text(gui_backend::ft_menu_title, text); }
void gui_set_app_title(const char* text) { frame_text(gui_backend::ft_app_title, text); }
void gui_set_frame_text(const char* text) { frame_text(gui_backend::ft_frame_text, text); }
void gui_set_pane1(const char* text) { frame_text(gui_backend::ft_pane1, text); }
void gui_set_pane2(const char* text) { frame_text(gui_backend::ft_pane2, text); }

void gui_set_prog_title(const char* text, int marker) {
    if (backend) backend->set_prog_title(text ? text : "", marker);
}

void gui_open_doc(const char* path, int flag) {
    if (backend && path) backend->open_doc(path, flag);
}

void gui_busy(int kind) {
    if (backend) backend->busy(kind);
}

void gui_frame_mode(int full) {
    if (backend) backend->frame_mode(full);
}

void gui_show_toolbar(int show) {
    if (backend) backend->show_toolbar(show);
}

void gui_show_statusbar(int show) {
    if (backend) backend->show_statusbar(show);
}

int gui_choose_colour(int colour) { return backend ? backend->choose_colour(colour) : 0; }

void gui_colours_reset(int repaint) {
    if (backend) backend->colours_reset(repaint);
}

void gui_popup_anchor(scr_object* object) {
    if (backend && object) backend->popup_anchor(object);
}

// Values outside 1..6 give 0 without asking the back end.
int gui_metric(int what) {
    if (!backend || what < 1 || what > 6) return 0;
    return backend->metric(what);
}

void gui_hook_int(int) {}
void gui_stub_void() {}

// Batch mode wins over an installed back end. There the text goes to the batch log without its
// caption and then to standard error as "caption: text"; without a back end outside batch mode
// just the second happens.
void scr_system_box(const char* caption, const char* text) {
    if (!batch_mode && backend) {
        backend->message_box(caption ? caption : "", text ? text : "");
        return;
    }
    if (batch_mode) batch_log_line(text);
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}
