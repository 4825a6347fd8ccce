// Windows of the screen model: creation, titles, flags, deletion and settings names.
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "screen/state.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

scr_window* win_create_at(scr_window* parent, uint32_t flags, double height, double width, double row, double col) {
    if (scr_closed()) {
        scr_open();
        if (!scr_root) return nullptr;
    }
    auto* w = new (std::nothrow) scr_window{};
    if (!w) return nullptr;
    if (!parent) parent = scr_input_window ? scr_input_window : scr_root;
    w->parent = parent;
    if (parent) {
        w->next = parent->first_child;
        parent->first_child = w;
    }
    if (flags & SW_FULL) {
        height = width = 255;
        row = col = 0;
    }
    if (row < 0) row = (SCR_NOMINAL_ROWS - height) / 2 < 0 ? 0 : (SCR_NOMINAL_ROWS - height) / 2;
    if (col < 0) col = (SCR_NOMINAL_COLS - width) / 2 < 0 ? 0 : (SCR_NOMINAL_COLS - width) / 2;
    if (width > 255) width = 255;
    if (height > 255) height = 255;
    w->flags = flags;
    scr_set_cells(w, height, width, row, col);
    return w;
}

scr_window* win_create(scr_window* parent, uint32_t flags, int height, int width, int row, int col) {
    // Centring in whole cells, as the integer form always has.
    if (!(flags & SW_FULL)) {
        if (row < 0) row = (SCR_NOMINAL_ROWS - height) / 2 < 0 ? 0 : (SCR_NOMINAL_ROWS - height) / 2;
        if (col < 0) col = (SCR_NOMINAL_COLS - width) / 2 < 0 ? 0 : (SCR_NOMINAL_COLS - width) / 2;
    }
    return win_create_at(parent, flags, height, width, row, col);
}

int win_set_title(scr_window* window, const char* title) {
    if (!window) {
        window = scr_default_window("");
        if (!window) return -1;
    }
    if (batch_mode) return 0;
    if (interrupt_state < 0) scr_clear_alarm();
    return gui_win_show(window, title, 0);
}

int win_set_flags(scr_window* window, int mode, uint32_t bits) {
    if (!window) window = scr_default_window("");
    if (!window) return 0;
    if (bits) {
        if (mode & 0x2)
            window->flags &= ~bits;
        else
            window->flags |= bits;
        if ((window->flags & SW_HIDDEN) && (window->flags & SW_CLOSE_REQUESTED)) {
            window->flags &= ~SW_CLOSE_REQUESTED;
            scr_clear_alarm();
        }
    }
    if (batch_mode) return 1;
    gui_win_set_flags(window, mode, bits);
    return 1;
}

static void unlink_child(scr_window* window) {
    scr_window* parent = window->parent;
    if (!parent) return;
    for (scr_window** p = &parent->first_child; *p; p = &(*p)->next)
        if (*p == window) {
            *p = window->next;
            break;
        }
    window->next = nullptr;
}

void win_delete(scr_window* window) {
    if (!window) {
        window = scr_default_window("");
        if (!window) return;
    }
    if (window == scr_default) scr_default = nullptr;
    if (window == scr_active_window) scr_active_window = nullptr;
    unlink_child(window);
    while (window->first_child) win_delete(window->first_child);
    win_set_flags(window, 0, SW_HIDDEN);
    while (window->oldest) sobj_delete(window->oldest);
    if (!batch_mode)
        gui_win_destroy(window);
    else if (window == scr_input_window)
        scr_input_window = window->parent;
    if (window->flags & SW_CLOSE_REQUESTED) scr_clear_alarm();
    std::free(window->settings_key);
    delete window;
}

void win_title_from_path(scr_window* window, const char* path, const char* suffix) {
    if (!window || window->settings_key || !path) return;
    size_t len = std::strlen(path);
    size_t start = len;
    int seps = 0;
    while (start > 0) {
        char c = path[start - 1];
        if (c == ':') break;
        if (c == '/' || c == '\\') {
            if (++seps == 2) break;
        }
        --start;
    }
    std::string key;
    for (size_t i = start; i < len && path[i] != '.'; ++i) key += path[i] == '\\' ? '/' : path[i];
    key += '/';
    if (suffix) key += suffix;
    window->settings_key = strdup(key.c_str());
}
