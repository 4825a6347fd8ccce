// The shell's own back end on the offscreen platform, for the tests of its frame and tree: the
// user's settings in the test's folder, the colour schemes of the application, and the loop.
#pragma once

#include <gtest/gtest.h>

#include "platform/registry/keystore.h"
#include "screen/gui/qt_gui.h"
#include "screen/state.h"
#include "shell/menu_tree.h"
#include "shell/shell_backend.h"
#include "shell/startup.h"
#include "tests/support/screen_hooks.h"
#include "tests/support/support.h"

class shell_backend_test : public ::testing::Test {
protected:
    temp_dir settings;
    qt_loop* loop = nullptr;
    shell_backend* backend = nullptr;
    app_schemes schemes;

    // The settings kept in the test's folder; the screen state and hooks as at the start.
    void start_fresh() {
        ks_set_root_dir(ks_root::current_user, settings.str());
        scr_reset_state();
        reset_screen_hooks();
    }
};

// A menu window of `rows` rows at `row`, shown with its title, as a program's menu makes it.
inline scr_window* menu_window(const char* title, int row, int rows = 6) {
    scr_window* m = win_create_at(nullptr, SW_MENU_WINDOW, rows, 30, row, 0);
    gui_win_show(m, title, 1);
    return m;
}

// A shown button of a menu window at `row`.
inline scr_object* menu_button(scr_window* m, uint32_t id, const char* caption, int row) {
    scr_object* o = sobj_create(SK_BUTTON, m, id, 0, 1, 10, row, 1, 0, 0, 0);
    gui_sobj_show(o, caption, 0, 0);
    return o;
}
