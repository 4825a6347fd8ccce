// A test with the Qt back end in place: fixed cell metrics, the main frame at 1000 by 760, and
// (with open_window) one screen window shown as the input window.
#pragma once

#include <gtest/gtest.h>

#include "screen/app.h"
#include "screen/gui/qt_gui.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/support/screen_hooks.h"

// The fixed cell metrics the window tests measure against.
inline void set_test_metrics(qt_gui* gui) {
    cell_metrics m;
    m.char_w = 7, m.line_h = 16, m.fixed_w = 8, m.frame_w = 2, m.frame_h = 2, m.caption_h = 20, m.vscroll_w = 16;
    gui->set_metrics(m);
}
// Takes the back end `gui` and its loop out again and deletes them, with the screen state reset.
template <class Gui> void remove_qt_backend(qt_loop*& loop, Gui*& gui) {
    scr_reset_state();
    reset_screen_hooks();
    gui_set_backend(nullptr);
    set_app_loop(nullptr);
    delete gui;
    delete loop;
    gui = nullptr;
    loop = nullptr;
}

class qt_window_test : public ::testing::Test {
protected:
    qt_loop* loop = nullptr;
    qt_gui* gui = nullptr;
    scr_window* w = nullptr;

    // Puts the Qt back end in place with fixed metrics and the main frame shown; call from SetUp.
    void start_backend() {
        scr_reset_state();
        reset_screen_hooks();
        loop = new qt_loop;
        gui = new qt_gui;
        set_test_metrics(gui);
        gui->frame().show_main();
        gui->frame().resize(1000, 760);
        set_app_loop(loop);
        gui_set_backend(gui);
    }
    // Starts the back end and opens the window of `rows` by `cols` titled `title`.
    void open_window(int rows, int cols, const char* title) {
        start_backend();
        w = win_create_at(nullptr, 0, rows, cols, 0, 0);
        gui_win_show(w, title, 1);
        gui_set_input_window(w, 0);
    }
    void TearDown() override { remove_qt_backend(loop, gui); }
};
