// The start of a screen run-time test that loads a program: the screen model reset, the
// engine's messages, the test's event loop and back end, the first program level, windows (not
// batch mode); then the program loaded.
#pragma once

#include <string>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/prog_ctx.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui.h"
#include "screen/screen.h"
#include "screen/state.h"

// Whether the program at path was loaded.
inline bool start_test_program(const std::string& path, event_loop& loop, gui_backend& gui) {
    scr_reset_state();
    engine_messages_register();
    set_app_loop(&loop);
    gui_set_backend(&gui);
    set_level(first_level);
    batch_mode = 0;
    return load_program(path.c_str(), 1, 0) == 0;
}
