// A screen model driven through the recording back end, with a fresh event loop per test.
#pragma once

#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/keyq.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/support/screen_hooks.h"

#include <gtest/gtest.h>

#include <vector>

inline void reset_screen_state() {
    scr_reset_state();
    reset_screen_hooks();
}

class screen_test : public ::testing::Test {
protected:
    poll_loop loop;
    gui_recorder gui{loop};

    void SetUp() override {
        reset_screen_state();
        set_app_loop(&loop);
        gui_set_backend(&gui);
    }
    void TearDown() override {
        reset_screen_state();
        gui_set_backend(nullptr);
        set_app_loop(nullptr);
    }

    static std::vector<scr_object*> objects_of(scr_window* w) {
        std::vector<scr_object*> v;
        for (scr_object* o = w->newest; o; o = o->older) v.push_back(o);
        return v;
    }
    // Texts of the window's live controls, newest first.
    std::vector<std::string> texts_of(scr_window* w) {
        std::vector<std::string> v;
        for (scr_object* o : objects_of(w)) v.push_back(gui.objects[o].text);
        return v;
    }
};
