// Review rows over a SQLite table: pages of a REVIEW screen's SELECT drawn into its rows, one
// row at a time forward and back, the status texts at the ends of the list, a screen that runs
// bottom to top, and the column filters with their busy window.
#include <gtest/gtest.h>

#include "engine/operands.h"
#include "engine/screen_rt/review_rows.h"
#include "foundation/clock.h"
#include "screen/scrctl.h"
#include "tests/screen_rt/review_list.h"

namespace {

using rows = std::vector<std::string>;

}  // namespace

// Three items on a page of five: they are drawn, the two rows below are left blank, the end of
// the list is told and the last item is current.
TEST(review_rows, a_select_with_fewer_rows_than_a_page) {
    review_list l(3);
    page_forward(l.screen, 0, 0);
    EXPECT_EQ(l.names(), (rows{"item 1", "item 2", "item 3", "", ""})) << l.calls();
    EXPECT_EQ(l.gui.status, "At end");
    EXPECT_EQ(l.state.review_row, 2);
    EXPECT_EQ(l.current_name(), "item 3");
    EXPECT_EQ(sel_row_state(l.sel), 0);
}

// Twelve items: the first page, then Next over the page's last row scrolls one row up; Next on
// the last item of the list says "At end" and keeps it current.
TEST(review_rows, next_steps_a_row_and_stops_at_the_end) {
    review_list l(12);
    page_forward(l.screen, 0, 0);
    EXPECT_EQ(l.names(), (rows{"item 1", "item 2", "item 3", "item 4", "item 5"})) << l.calls();
    EXPECT_EQ(l.state.review_row, 4);
    EXPECT_EQ(l.current_name(), "item 5");
    l.gui.status.clear();
    EXPECT_EQ(review_next_row(l.screen), 1);
    EXPECT_EQ(l.state.review_row, 4);
    EXPECT_EQ(l.current_name(), "item 6");
    EXPECT_EQ(l.gui.status, "");
    page_forward(l.screen, 0, 0);
    EXPECT_EQ(l.names(), (rows{"item 7", "item 8", "item 9", "item 10", "item 11"})) << l.calls();
    EXPECT_EQ(review_next_row(l.screen), 1);
    EXPECT_EQ(l.current_name(), "item 12");
    EXPECT_EQ(review_next_row(l.screen), 0);
    EXPECT_EQ(l.gui.status, "At end");
    EXPECT_EQ(l.state.review_row, 4);
    EXPECT_EQ(l.current_name(), "item 12");
    EXPECT_EQ(sel_row_state(l.sel), 0);
    // Back one row from there: the row above becomes current.
    EXPECT_EQ(review_prev_row(l.screen), 1);
    EXPECT_EQ(l.state.review_row, 3);
    EXPECT_EQ(l.current_name(), "item 11");
}

// Prev before the first row says "At start"; the first row of a list reached with the first
// form says nothing at all.
TEST(review_rows, prev_at_the_first_row_says_at_start) {
    review_list l(3);
    EXPECT_EQ(review_first_row(l.screen), 1);
    EXPECT_EQ(l.state.review_row, 0);
    EXPECT_EQ(l.current_name(), "item 1");
    EXPECT_EQ(review_prev_row(l.screen), 0);
    EXPECT_EQ(l.gui.status, "At start");
    EXPECT_EQ(l.current_name(), "item 1");
    EXPECT_EQ(l.state.review_row, 0);
}
