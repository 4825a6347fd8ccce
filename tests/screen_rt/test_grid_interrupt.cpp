// An interrupt (the user's Ctrl-C) while a data grid's rows are sorted in the order the user
// chose: the engine's interrupt handler only cancels the sort, and the grid goes back to the
// SELECT's own order; the program is neither asked about nor ended.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "engine/exit.h"
#include "foundation/clock.h"
#include "foundation/signals.h"
#include "tests/screen_rt/grid_filter_support.h"

namespace {

// A clock on which every reading is a second later, so that a sort shows its busy window after
// a few rows.
uint64_t fast_clock() {
    static uint64_t now = 0;
    return now += 1000;
}

// A clock that stands still, at whose first reading during the sort the user presses the
// interrupt key (the sort's first rows are written then; its busy window is never due).
bool interrupted_once = false;
uint64_t interrupting_clock() {
    if (sort_interruptible > 0 && !interrupted_once) {
        interrupted_once = true;
        raise(SIGINT);
    }
    return 0;
}

// The recording back end with a user who presses the interrupt key as soon as the busy window
// shows.
struct interrupting_gui : gui_recorder {
    using gui_recorder::gui_recorder;
    void busy(int kind) override {
        gui_recorder::busy(kind);
        if (kind) raise(SIGINT);
    }
};

// The engine's interrupt handler for the length of a test.
struct engine_interrupts {
    engine_interrupts() { sig_catch(SIGINT, on_signal); }
    ~engine_interrupts() {
        sig_dispatch();
        sig_catch(SIGINT, nullptr);
    }
};

}  // namespace

TEST(grid_sort, an_interrupt_during_a_users_sort_cancels_only_the_sort) {
    struct {
        const char* what;
        bool in_busy_window;  // else it comes while the first rows are sorted
    } cases[] = {{"while the busy window shows", true}, {"before the busy window is due", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        order_grid g;
        grid_sort_columns.ids[0] = int32_t(g.column("ord_qty"));
        interrupting_gui gui(g.loop);
        gui_set_backend(c.in_busy_window ? static_cast<gui_recorder*>(&gui) : &g.gui);
        engine_interrupts interrupts;
        interrupted_once = false;
        set_clock(c.in_busy_window ? fast_clock : interrupting_clock);
        apply_user_sort();
        set_clock(nullptr);
        gui_set_backend(&g.gui);
        const std::vector<std::string>& boxes = c.in_busy_window ? gui.boxes : g.gui.boxes;
        std::string shown;
        for (const std::string& b : boxes) shown += b + "\n";
        EXPECT_EQ(shown, "Reverting to default sort order!\n");
        EXPECT_EQ(user_sort_order(), nullptr);
        EXPECT_EQ(sort_cancel, 0);
        EXPECT_EQ(sort_interruptible, 0);
        EXPECT_EQ(abort_prompt_open, 0);
        EXPECT_EQ(interrupted_once, !c.in_busy_window);
        EXPECT_EQ(g.rows(), all_rows);
        for (const std::string& call : (c.in_busy_window ? gui.calls : g.gui.calls))
            EXPECT_EQ(call.find("Really abort program"), std::string::npos) << call;
    }
}
