// A screen model with an open window, driven by key scripts on the recording back end; the
// scripted waits move the run's clock on, so that time-outs come without real waiting.
#pragma once

#include "foundation/clock.h"
#include "foundation/locale.h"
#include "screen/input.h"
#include "screen/key_script.h"
#include "screen/popup.h"
#include "screen_fixture.h"

#include <string>

class input_test : public screen_test {
protected:
    scr_window* w = nullptr;

    void SetUp() override {
        screen_test::SetUp();
        ack_ = boxes_wait() ? " Enter" : "";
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
    // Plays a key script; "{ack}" stands for the key that acknowledges a message box, where
    // message boxes wait for one.
    void play(std::string script) {
        for (size_t at; (at = script.find("{ack}")) != std::string::npos;) script.replace(at, 5, ack_);
        std::string error;
        ASSERT_TRUE(key_script_parse(script.c_str(), gui, &error)) << error;
    }
    // Whether a message box waits for the user to acknowledge it: asked once, of a box with one
    // scripted key, before the test's own windows exist.
    bool boxes_wait() {
        static int known = -1;
        if (known < 0) {
            gui.script_char(13);
            msg_box("", "");
            known = gui.script_left() == 0;
            while (gui.script_left()) app_pump();
            reset_screen_state();
            gui.calls.clear();
            gui.boxes.clear();
            gui.beeps = 0;
        }
        return known == 1;
    }
    std::string ack_;

    // The recorded calls that begin with the prefix.
    std::vector<std::string> calls_with(const std::string& prefix) const {
        std::vector<std::string> v;
        for (const std::string& c : gui.calls)
            if (c.compare(0, prefix.size(), prefix) == 0) v.push_back(c);
        return v;
    }
};
