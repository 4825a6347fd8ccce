// Review rows over a SQLite table: pages of a REVIEW screen's SELECT drawn into its rows, one
// row at a time forward and back, the status texts at the ends of the list, a screen that runs
// bottom to top, and the column filters with their busy window.
#include <gtest/gtest.h>

#include "engine/operands.h"
#include "engine/screen_rt/grid_filter.h"
#include "engine/screen_rt/modes.h"
#include "engine/screen_rt/review_rows.h"
#include "foundation/iserrno.h"
#include "foundation/clock.h"
#include "foundation/hooks.h"
#include "screen/scrctl.h"
#include "tests/screen_rt/review_list.h"

namespace {

using rows = std::vector<std::string>;

// The page the list shows, the review row current on it and the item the program holds.
void expect_page(const review_list& l, const rows& names, int review_row, const std::string& current) {
    EXPECT_EQ(l.names(), names) << l.calls();
    EXPECT_EQ(l.state.review_row, review_row) << l.calls();
    EXPECT_EQ(l.current_name(), current) << l.calls();
}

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
    expect_page(l, {"item 1", "item 2", "item 3", "item 4", "item 5"}, 4, "item 5");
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

// REVIEW-BOTTOM-TO-TOP: the first page comes from the end of the SELECT, and the next page
// moves on towards its start.
TEST(review_rows, bottom_to_top_pages_towards_the_start) {
    review_list l(12, "item_bottom_up");
    EXPECT_EQ(grid_reposition(l.screen, 1), 1);
    EXPECT_EQ(l.names(), (rows{"item 12", "item 11", "item 10", "item 9", "item 8"})) << l.calls();
    EXPECT_EQ(l.current_name(), "item 8");
    page_forward(l.screen, 0, 0);
    EXPECT_EQ(l.names(), (rows{"item 7", "item 6", "item 5", "item 4", "item 3"})) << l.calls();
    EXPECT_EQ(review_next_row(l.screen), 1);
    EXPECT_EQ(l.current_name(), "item 2");
    EXPECT_EQ(review_prev_row(l.screen), 1);
    EXPECT_EQ(l.current_name(), "item 3");
}

namespace {

// A run clock that the filter pass moves on by half a second at each row it rejects.
uint64_t filter_now = 0;
uint64_t filter_clock() { return filter_now; }

// The column of the screen that shows the field.
uint32_t column_of(uint32_t screen, const char* field) {
    grid_column c;
    EXPECT_TRUE(find_grid_column(screen, 0, field, &c)) << field;
    return c.id;
}

}  // namespace

// A user filter that rejects every row (no item 99): once rows have been rejected for two
// seconds the busy window "Filtering..." opens; its Cancel ends the pass, the note says that
// the filters are ignored, the user filters are freed and the screen's filters are marked
// abandoned, so that the list starts again without them.
TEST(review_rows, cancelling_a_long_filter_pass_abandons_the_filters) {
    review_list l(12);
    set_column_filter(column_of(l.screen, "item_no"), nullptr, FC_EQUAL, "99", 0, 0, 0);
    ASSERT_NE(user_filters(), nullptr);
    static gui_recorder* gui = nullptr;
    static int rejected = 0, opened_after = 0;
    gui = &l.gui;
    rejected = opened_after = 0;
    filter_now = 0;
    set_clock(filter_clock);
    screen_rt_services s = screen_rt_calls;
    // The screen's filters, with the time each row takes and the busy window's Cancel button.
    s.grid_filter_row = [] {
        int r = grid_filter_row();
        if (r != 0) {
            ++rejected;
            filter_now += 500;
            if (gui->busy_kind == 3) {
                if (!opened_after) opened_after = rejected;
                busy_cancelled = 1;
            }
        }
        return r;
    };
    screen_rt_install(s);
    int r = fetch_filtered_row(1);
    set_clock(nullptr);
    EXPECT_EQ(r, -1);
    // Opened after the fifth rejected row (2.5 seconds), cancelled at the next one.
    EXPECT_EQ(opened_after, 6) << l.calls();
    EXPECT_EQ(rejected, 6);
    EXPECT_EQ(l.gui.busy_kind, 0);
    EXPECT_EQ(grid_cancelled, 1);
    EXPECT_TRUE(l.frame.flags & SCF_FILTERS_OFF);
    EXPECT_EQ(user_filters(), nullptr);
    ASSERT_FALSE(l.gui.boxes.empty()) << l.calls();
    EXPECT_EQ(l.gui.boxes.front(),
              "NOTE: Ignoring all existing column filters!\nExit the data grid or change views to reactivate filters.");
    // While abandoned, no row is fetched through the filters.
    EXPECT_EQ(fetch_filtered_row(1), -1);
    EXPECT_EQ(rejected, 6);
    grid_cancelled = 0;
}

// A user filter that keeps the even items: a page shows them alone, and no busy window opens
// while rows keep coming.
TEST(review_rows, a_page_shows_the_rows_the_filters_keep) {
    review_list l(12);
    set_column_filter(column_of(l.screen, "item_no"), nullptr, FC_IN, "2,4,6,8,10,12", 0, 0, 0);
    page_forward(l.screen, 0, 0);
    EXPECT_EQ(l.names(), (rows{"item 2", "item 4", "item 6", "item 8", "item 10"})) << l.calls();
    EXPECT_EQ(l.gui.busy_kind, 0);
    EXPECT_EQ(review_next_row(l.screen), 1);
    EXPECT_EQ(l.current_name(), "item 12");
    EXPECT_EQ(review_next_row(l.screen), 0);
    EXPECT_EQ(l.gui.status, "At end");
    EXPECT_EQ(l.current_name(), "item 12");
}

// A list positioned by a Find that runs off its start asks whether to reposition. On a screen
// smaller than 80 x 10 the question cannot be shown and counts as Cancel: the list stays as it
// is and both repositioning flags are cleared. On a full screen Escape is Cancel too, and
// Go-to-start marks the SELECT to start again when the list ends.
TEST(review_rows, the_reposition_question) {
    review_list l(3);
    mode_node find_mode;
    find_mode.flags = MODEA_FIND;
    find_mode.name = "find";
    l.frame.mode_list = l.frame.cur_mode = &find_mode;
    struct {
        const char* what;
        int rows, cols;
        std::vector<int> keys;
        uint32_t flags;  // SELECT flags afterwards
        bool asked;
    } cases[] = {
        {"a screen of 9 rows", 9, 80, {}, 0, false},
        {"a screen of 79 columns", 24, 79, {}, 0, false},
        {"Escape", 24, 80, {-1}, 0, true},
        {"Go-to-start", 24, 80, {-9, 0}, SEL_RESTART_CLEAR, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        scr_set_size_i(c.rows, c.cols);
        for (int k : c.keys) l.gui.script_code(k);
        l.gui.calls.clear();
        l.sel->flags = (l.sel->flags & ~(SEL_RESTART_CLEAR | SEL_FOUND)) | SEL_FOUND;
        iserrno = 10004;
        status_at_start();
        EXPECT_EQ(l.sel->flags & (SEL_RESTART_CLEAR | SEL_FOUND), c.flags) << l.calls();
        EXPECT_EQ(l.calls().find("There may be valid records prior to this position in the list.") != std::string::npos,
                  c.asked)
            << l.calls();
        EXPECT_EQ(l.gui.status, "At start");
        EXPECT_FALSE(l.frame.flags & SCF_FIND_PENDING);
    }
    iserrno = 0;
    l.frame.mode_list = l.frame.cur_mode = nullptr;
}

// Pages moved over first: back from the second page to the first (wherever the current row
// stands on it), on again, and past the end, where the last page is drawn with the rows there
// are and the end told.
TEST(review_rows, pages_moved_over_backward_and_forward) {
    review_list l(12);
    page_forward(l.screen, 0, 0);
    page_forward(l.screen, 0, 0);
    EXPECT_EQ(l.names(), (rows{"item 6", "item 7", "item 8", "item 9", "item 10"})) << l.calls();
    EXPECT_EQ(review_prev_row(l.screen), 1);
    EXPECT_EQ(review_prev_row(l.screen), 1);
    EXPECT_EQ(l.state.review_row, 2);
    page_backward(l.screen, 0, 1);
    expect_page(l, {"item 1", "item 2", "item 3", "item 4", "item 5"}, 4, "item 5");
    page_forward(l.screen, 0, 1);
    expect_page(l, {"item 6", "item 7", "item 8", "item 9", "item 10"}, 4, "item 10");
    l.gui.status.clear();
    page_forward(l.screen, 0, 1);
    EXPECT_EQ(l.names(), (rows{"item 11", "item 12", "", "", ""})) << l.calls();
    EXPECT_EQ(l.gui.status, "At end");
    EXPECT_EQ(l.state.review_row, 1);
    EXPECT_EQ(l.current_name(), "item 12");
    // Nothing beyond the last row: the page stays.
    page_forward(l.screen, 0, 1);
    expect_page(l, {"item 11", "item 12", "", "", ""}, 1, "item 12");
    EXPECT_EQ(review_prev_row(l.screen), 1);
    EXPECT_EQ(l.current_name(), "item 11");
}

// A screen without REVIEW steps through its SELECT for the one record it shows: the first row,
// the next ones, "At end" after the last with the last row still current, and a start again.
TEST(review_rows, a_screen_of_one_record_steps_through_its_select) {
    review_list l(3, "item_single");
    EXPECT_EQ(review_first_row(l.screen), 1);
    EXPECT_EQ(l.current_name(), "item 1");
    EXPECT_EQ(review_next_row(l.screen), 1);
    EXPECT_EQ(review_next_row(l.screen), 1);
    EXPECT_EQ(l.current_name(), "item 3");
    EXPECT_EQ(review_next_row(l.screen), 0);
    EXPECT_EQ(l.gui.status, "At end");
    EXPECT_EQ(l.current_name(), "item 3");
    EXPECT_EQ(sel_row_state(l.sel), 0);
    EXPECT_EQ(review_prev_row(l.screen), 1);
    EXPECT_EQ(l.current_name(), "item 2");
    EXPECT_EQ(grid_reposition(l.screen, 1), 1);
    EXPECT_EQ(l.current_name(), "item 1");
}
