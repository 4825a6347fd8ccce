#include "screen/gui.h"

#include "screen/batch_log.h"
#include "screen/screen.h"
#include "screen/state.h"

#include <cstdio>

static gui_backend* backend = nullptr;

void gui_set_backend(gui_backend* b) { backend = b; }
gui_backend* gui_get_backend() { return backend; }

int gui_win_show(scr_window* window, const char* title, int mode) {
    if (!backend || !window) return -1;
    return backend->win_show(window, title, mode);
}

void gui_win_destroy(scr_window* window) {
    if (!window) return;
    if (window == scr_input_window) gui_set_input_window(window->parent, 0);
    if (backend && window->term) backend->win_destroy(window);
    window->term = nullptr;
}

void gui_win_set_flags(scr_window* window, int mode, uint32_t bits) {
    if (backend && window && window->term) backend->win_set_flags(window, mode, bits);
}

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

int gui_sobj_modify(scr_object* object, int mode, uint32_t bits, double row, double col, int fg, int bg,
                    const char* text) {
    if (!object || !object->control) return 0;
    if (!backend || !has_control_class(object->kind)) return -1;
    switch (object->kind) {
    case SK_BOX:  // caption and colours
        return backend->sobj_modify(object, 0, 0, -1, -1, fg, bg, text);
    case SK_REVIEW: case SK_PICTURE: case SK_GRID:  // mode, bits and position
        return backend->sobj_modify(object, mode, bits, row, col, 0, 0, nullptr);
    default:
        return backend->sobj_modify(object, mode, bits, row, col, fg, bg, text);
    }
}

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

void gui_sobj_show_row(scr_object* object, int row) {
    if (!backend || !object || !object->control) return;
    if (object->kind == SK_GRID || (object->kind == SK_REVIEW && row >= object->row_c))
        backend->sobj_show_row(object, row);
}

void scr_system_box(const char* caption, const char* text) {
    if (!batch_mode && backend) {
        backend->message_box(caption ? caption : "", text ? text : "");
        return;
    }
    if (batch_mode) batch_log_line(text);
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}
