// Find on a REVIEW screen over a SQLite table: the item number typed into the key field
// positions the list, a number with no item says so, and Escape leaves the list as it was.
#include <gtest/gtest.h>

#include "engine/screen_rt/review_rows.h"
#include "tests/screen_rt/mode_run.h"
#include "tests/screen_rt/review_list.h"

namespace {

// Shows the list's first page and performs Find with the keys typed: what Find answers.
int find_on_first_page(review_list& l, const std::vector<const char*>& keys) {
    page_forward(l.screen, 0, 0);
    play_keys(l.gui, keys);
    return review_find(l.screen);
}

}  // namespace

TEST(find, the_key_typed_positions_the_list) {
    review_list l(12);
    EXPECT_EQ(find_on_first_page(l, {"7\r"}), 1) << l.calls();
    EXPECT_EQ(l.current_name(), "item 7");
    EXPECT_TRUE(l.sel->flags & SEL_FOUND);
    // The caller draws the page from the found row.
    page_forward(l.screen, 1, 0);
    EXPECT_EQ(l.names(), (std::vector<std::string>{"item 7", "item 8", "item 9", "item 10", "item 11"})) << l.calls();
}

TEST(find, a_key_with_no_row_is_not_found) {
    review_list l(12);
    EXPECT_EQ(find_on_first_page(l, {"20\r"}), 0) << l.calls();
    ASSERT_FALSE(l.gui.boxes.empty()) << l.calls();
    EXPECT_EQ(l.gui.boxes.back(), "Record not found with key specified");
}

// Escape in the key field: with a current row the list stays where it was; the mode list the
// Find set aside is back.
TEST(find, escape_leaves_the_list_as_it_was) {
    review_list l(12);
    EXPECT_EQ(find_on_first_page(l, {"#-1"}), 1) << l.calls();
    EXPECT_EQ(l.current_name(), "item 5");
    EXPECT_FALSE(l.sel->flags & SEL_FOUND);
}

// Escape before the list had a current row: Find is abandoned.
TEST(find, escape_without_a_current_row_abandons_the_find) {
    review_list l(12);
    play_keys(l.gui, {"#-1"});
    EXPECT_EQ(review_find(l.screen), -1) << l.calls();
}

// DOWN in the key field leaves Find and moves the list one row on.
TEST(find, down_moves_the_list_one_row_on) {
    review_list l(12);
    EXPECT_EQ(review_first_row(l.screen), 1);
    play_keys(l.gui, {"#-8"});
    EXPECT_EQ(review_find(l.screen), 1) << l.calls();
    EXPECT_EQ(l.current_name(), "item 2");
    EXPECT_EQ(l.state.review_row, 0);
}

// A key of two fields: the name typed, BACKTAB in the number goes back to the name, which is
// typed again; the number then completes the key.
TEST(find, backtab_in_the_second_key_field_returns_to_the_first) {
    review_list l(12, "item_two_keys");
    play_keys(l.gui, {"item 3\r", "#-25", "item 4\r", "4\r"});
    EXPECT_EQ(review_find(l.screen), 1) << l.calls();
    EXPECT_EQ(l.current_name(), "item 4");
    std::string calls = l.calls();
    size_t first = calls.find("key=0 'item 3'"), back = calls.find("key=-25"), again = calls.find("key=0 'item 4'");
    ASSERT_NE(first, std::string::npos) << calls;
    ASSERT_NE(back, std::string::npos) << calls;
    ASSERT_NE(again, std::string::npos) << calls;
    EXPECT_LT(first, back);
    EXPECT_LT(back, again);
}
