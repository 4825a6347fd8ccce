// The shell's own back end on the offscreen platform, for the tests of its frame and tree: the
// user's settings in the test's folder, the colour schemes of the application, and the loop.
#pragma once

#include <gtest/gtest.h>

#include "platform/registry/keystore.h"
#include "screen/gui/qt_gui.h"
#include "screen/state.h"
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
