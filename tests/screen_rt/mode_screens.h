// The screens of modes/modes.spl loaded in process, each set up in a frame of its own over one
// window on the recording back end: their run-time mode lists and mode bars can be read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/modes.h"
#include "foundation/user.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/screen_rt/program_start.h"
#include "tests/screen_rt/screen_frame.h"
#include "tests/engine/table_image.h"

class mode_screens {
public:
    // patch, when given, changes the compiled table before it is loaded.
    explicit mode_screens(void (*patch)(table_image&) = nullptr) {
        root.compiled_test_program("modes/modes.spl");
        path = root.dir() + "/modes.op6";
        if (patch) {
            table_image t(path);
            patch(t);
            t.save(path);
        }
        EXPECT_TRUE(start_test_program(path, loop, gui));
        scr_open();
        saved_frame = cur_frame;
        saved_security = security_level;
    }
    ~mode_screens() {
        cur_frame = saved_frame;
        if (cur_prog) cur_prog->stack = saved_frame;
        security_level = saved_security;
        if (window) win_delete(window);
        unload_table(first_level);
        gui_set_backend(nullptr);
        set_app_loop(nullptr);
        scr_reset_state();
    }
    uint32_t proc(const std::string& name) { return table_image(path).proc(name); }
    // The screen's modes set up in a fresh frame (the caller's frame, when given, before it) in
    // a window of height x width at the top left: the names in list order.
    std::vector<std::string> set_up(const std::string& screen, int flags = 0, proc_frame* caller = nullptr,
                                    int height = 23, int width = 80) {
        return set_up_in(frame, screen, flags, caller, height, width);
    }
    std::vector<std::string> set_up_in(proc_frame& f, const std::string& screen, int flags = 0,
                                       proc_frame* caller = nullptr, int height = 23, int width = 80) {
        if (!window) window = win_create(scr_root, own_window_flags, height, width, 0, 0);
        f = proc_frame{};
        f.procedure = proc(screen);
        f.previous = caller;
        f.window = window;
        f.custom = find_custom_list(screen.c_str());
        cur_frame = &f;
        cur_prog->stack = &f;
        set_screen_modes(f.procedure, flags, 0);
        return names();
    }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (mode_node* n = mode_list_head(); n; n = n->next) out.push_back(n->name);
        return out;
    }
    static mode_node* node(const std::string& name) {
        for (mode_node* n = mode_list_head(); n; n = n->next)
            if (name == n->name) return n;
        return nullptr;
    }
    static std::string current() { return current_mode() ? current_mode()->name : "(none)"; }

    engine_root root;
    std::string path;
    poll_loop loop;
    gui_recorder gui{loop};
    proc_frame frame;
    scr_window* window = nullptr;
    proc_frame* saved_frame = nullptr;
    int saved_security = 0;
};
