// The mode loop of a REVIEW screen run in process over a SQLite table of twelve items, on
// scripted keys: the passes that need no key (abandoned filters) and the grid's go-to keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/screen_rt/modes.h"
#include "engine/screen_rt/review_rows.h"
#include "foundation/user.h"
#include "tests/screen_rt/mode_run.h"
#include "tests/screen_rt/review_list.h"

namespace {

using rows = std::vector<std::string>;

// The list of twelve items with the screen's modes, as the screen's start sets them up, the
// screen running them and its first page shown.
class datagrid_loop : public ::testing::Test {
protected:
    review_list l{12};
    void SetUp() override {
        l.frame.flags |= SCF_RUNNING;
        l.frame.mode_list = l.frame.cur_mode = load_screen_modes(l.screen, 0);
        ASSERT_NE(l.frame.mode_list, nullptr);
        page_forward(l.screen, 0, 0);
    }
};

}  // namespace

// Filters abandoned while paging: the loop's next pass starts the list again, as Go To Start.
TEST_F(datagrid_loop, abandoned_filters_start_the_list_again) {
    page_forward(l.screen, 0, 0);
    ASSERT_EQ(l.names(), (rows{"item 6", "item 7", "item 8", "item 9", "item 10"})) << l.calls();
    l.frame.flags |= SCF_FILTERS_ABANDONED;
    play_keys(l.gui, {"#-1"});
    EXPECT_EQ(screen_mode_loop(l.screen, 0, 0), 0) << l.calls();
    EXPECT_EQ(l.names(), (rows{"item 1", "item 2", "item 3", "item 4", "item 5"})) << l.calls();
    EXPECT_NE(l.calls().find("status 'At start'"), std::string::npos) << l.calls();
    EXPECT_FALSE(l.frame.flags & SCF_FILTERS_ABANDONED);
}

// Go To End shows the last page and says "At end"; Go To Start the first and "At start".
TEST_F(datagrid_loop, the_go_to_keys_show_the_ends_of_the_list) {
    play_keys(l.gui, {"#-37"});
    l.gui.script_code(-1);
    EXPECT_EQ(screen_mode_loop(l.screen, 0, 0), 0) << l.calls();
    EXPECT_NE(l.calls().find("status 'At end'"), std::string::npos) << l.calls();
    rows last = l.names();
    EXPECT_EQ(last.back().empty() ? last[last.size() - 2] : last.back(), "item 12") << l.calls();
    play_keys(l.gui, {"#-36", "#-1"});
    EXPECT_EQ(screen_mode_loop(l.screen, 0, 0), 0) << l.calls();
    EXPECT_EQ(l.names(), (rows{"item 1", "item 2", "item 3", "item 4", "item 5"})) << l.calls();
    EXPECT_NE(l.calls().find("status 'At start'"), std::string::npos) << l.calls();
}

// Grid commands a screen or user may not have: a message, or a beep, and nothing else.
TEST_F(datagrid_loop, refused_grid_commands_say_so) {
    uint16_t saved = permission_bits;
    permission_bits |= 0x10;
    int beeps = l.gui.beeps;
    // Sort and aggregates without the privilege; highlights (each box acknowledged); export on
    // a screen that is no grid.
    play_keys(l.gui, {"#-34", "\r", "#-43", "\r", "#-46", "\r", "#-38", "#-1"});
    EXPECT_EQ(screen_mode_loop(l.screen, 0, 0), 0) << l.calls();
    permission_bits = saved;
    EXPECT_EQ(l.gui.boxes, (rows{"Sorry, you do not have Column Sort/Filter privilege - see Administrator",
                                 "Sorry, you do not have Column Sort/Filter/Aggregate privilege",
                                 "Sorry, column highlights are not supported in this version"}))
        << l.calls();
    EXPECT_EQ(l.gui.beeps, beeps + 4);  // each message box beeps, and the refused export
    EXPECT_EQ(l.names(), (rows{"item 1", "item 2", "item 3", "item 4", "item 5"})) << l.calls();
}

// A click on the Find button performs Find: the key typed positions the list, and the page is
// drawn from the found row.
TEST_F(datagrid_loop, a_click_on_a_mode_button_performs_the_mode) {
    draw_mode_bar(l.screen, 0);
    mode_node* find = nullptr;
    for (mode_node* n = mode_list_head(); n; n = n->next)
        if (n->flags & MF_FIND) find = n;
    ASSERT_NE(find, nullptr);
    l.gui.script_mouse(-26, int(find->button_id));
    play_keys(l.gui, {"7\r", "#-1"});
    EXPECT_EQ(screen_mode_loop(l.screen, 0, 0), 0) << l.calls();
    EXPECT_EQ(l.names(), (rows{"item 7", "item 8", "item 9", "item 10", "item 11"})) << l.calls();
    EXPECT_NE(l.calls().find("bits=0x800 row=22 col=2 '&Find'"), std::string::npos) << l.calls();
}

// A click on a review row makes its item current, a row at a time from the current one; a
// click below the rows does nothing.
TEST_F(datagrid_loop, a_click_on_a_review_row_moves_the_current_row_there) {
    ASSERT_EQ(l.state.review_row, 4);
    l.gui.script_mouse(-39, 0, 4, 12);  // the second row (window rows 3 to 7)
    l.gui.script_mouse(-39, 0, 9, 12);  // below the rows
    l.gui.script_code(-1);
    EXPECT_EQ(screen_mode_loop(l.screen, 0, 0), 0) << l.calls();
    EXPECT_EQ(l.current_name(), "item 2") << l.calls();
    EXPECT_EQ(l.state.review_row, 1);
    EXPECT_EQ(l.names(), (rows{"item 1", "item 2", "item 3", "item 4", "item 5"})) << l.calls();
}
