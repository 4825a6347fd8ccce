// Runs one mode of a compiled screen in a frame of its own, the keys played on the recording
// back end: run_screen_mode's result. A key "#n" is the key code n, any other typed text.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/prog_ctx.h"
#include "engine/screen_rt/entry.h"
#include "screen/gui_record.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/screen_rt/screen_frame.h"

// Queues the keys on the recording back end: "#n" the key code n, any other the text typed.
inline void play_keys(gui_recorder& gui, const std::vector<const char*>& keys) {
    for (const char* k : keys) {
        if (k[0] == '#') gui.script_code(std::atoi(k + 1));
        else gui.script_text(k);
    }
}

inline int run_mode_in_frame(gui_recorder& gui, uint32_t screen, const std::vector<const char*>& keys, int mode) {
    play_keys(gui, keys);
    proc_frame frame;
    proc_frame* saved = enter_own_frame(frame, screen, nullptr, true);
    set_screen_modes(screen, 0, 0);
    int r = run_screen_mode(screen, mode, 0);
    leave_own_frame(frame, saved, true);
    return r;
}
