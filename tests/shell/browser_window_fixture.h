// A window test of the shell with its browser attached: the test attaches it in SetUp (after
// keeping the user's settings in a folder of its own); the end of the test takes the input
// state, the browser, the back end and that settings folder away again.
#pragma once

#include "platform/registry/keystore.h"
#include "screen/keyq.h"
#include "shell/browser.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/key_ring.h"

class browser_window_test : public qt_window_test {
protected:
    void TearDown() override {
        input_mode = 0;
        key_state = 0;
        drain_key_ring();
        browser_detach();
        qt_window_test::TearDown();
        ks_set_root_dir(ks_root::current_user, "");
    }
};
