// The "View or Spool? " window before the formatter starts, driven by scripted keys on the
// recording back end.
#include <gtest/gtest.h>

#include <vector>

#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tools/tvxquery/handoff.h"

namespace {

class view_or_spool : public ::testing::Test {
protected:
    // Declared before the recorder, which is built on it and so must be destroyed first.
    poll_loop loop;
    gui_recorder gui{loop};
    void SetUp() override {
        scr_reset_state();
        set_app_loop(&loop);
        gui_set_backend(&gui);
    }
    // The screen state is reset while the back end and loop are still installed; both pointers are
    // then cleared because the objects they point to die with the fixture.
    void TearDown() override {
        scr_reset_state();
        gui_set_backend(nullptr);
        set_app_loop(nullptr);
    }
};

TEST_F(view_or_spool, TheChoiceAndItsDefault) {
    struct {
        const char* name;
        bool view_default;
        std::vector<int> keys;
        // 0 is the first button, 1 the second, -1 a cancelled window. With view_default true the
        // start is 0, so KEY_RIGHT then KEY_END gives 1.
        int choice;
    } cases[] = {
        {"Enter takes the second button by default", false, {KEY_ENTER}, 1},
        {"with the plan shown the first is the default", true, {KEY_ENTER}, 0},
        {"moving left chooses view only", false, {KEY_LEFT, KEY_ENTER}, 0},
        {"END accepts the current button", true, {KEY_RIGHT, KEY_END}, 1},
        {"moving up asks again", false, {KEY_UP, KEY_ENTER}, 1},
        {"escape cancels", false, {KEY_HOME}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k : c.keys) gui.script_code(k);
        EXPECT_EQ(view_or_spool_choice(false, c.view_default), c.choice);
        // The cases share one recorder, so a key left unread here would be taken by the next case.
        EXPECT_EQ(gui.script_left(), 0u);
    }
}

}  // namespace
