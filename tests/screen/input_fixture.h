// A screen model with an open window, driven by key scripts on the recording back end; the
// scripted waits move the run's clock on, so that time-outs come without real waiting.
#pragma once

#include "foundation/clock.h"
#include "foundation/locale.h"
#include "screen/input.h"
#include "screen/key_script.h"
#include "screen_fixture.h"

#include <string>

class input_test : public screen_test {
protected:
    scr_window* w = nullptr;

    void SetUp() override {
        screen_test::SetUp();
        key_script_clock_install();
        gui.on_wait = key_script_wait_seconds;
        w = win_create(nullptr, 0, 12, 60, 2, 2);
        win_set_title(w, "Entry");
        gui_set_input_window(w, 0);
    }
    void TearDown() override {
        screen_test::TearDown();
        input_timeout_minutes = 0;
        set_clock(nullptr);
    }
    void play(const std::string& script) {
        std::string error;
        ASSERT_TRUE(key_script_parse(script.c_str(), gui, &error)) << error;
    }
    // The recorded calls that begin with the prefix.
    std::vector<std::string> calls_with(const std::string& prefix) const {
        std::vector<std::string> v;
        for (const std::string& c : gui.calls)
            if (c.compare(0, prefix.size(), prefix) == 0) v.push_back(c);
        return v;
    }
};
