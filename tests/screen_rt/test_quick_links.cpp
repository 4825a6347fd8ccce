// Quick Links of a data grid's rows, run in process: the key text of the current row, and the
// window's flags when the object can have no links.
#include <gtest/gtest.h>

#include <string>

#include "engine/screen_rt/grid_export.h"
#include "tests/screen_rt/grid_fixture.h"

namespace {

constexpr uint32_t WF_QL_ADMIN = 0x80000;
constexpr uint32_t WF_QL_ROW = 0x100000;

}  // namespace

// A key of a number 12.50 and a text "A1" followed by blanks: "12.50/A1".
TEST(quick_links, the_key_text_of_a_row_joins_its_key_values) {
    grid_fixture g("price-grid");
    EXPECT_EQ(load_quick_links(g.sel, 0, 1), 0);
    EXPECT_STREQ(quick_links_key_text(g.sel), "12.50/A1");
    EXPECT_TRUE(g.frame.window->flags & WF_QL_ADMIN);
}

// A memory object has no links: the row flag is cleared, the administration stays possible,
// and the menu command starts nothing for it.
TEST(quick_links, an_object_that_is_no_database_table_has_no_links) {
    grid_fixture g("price-grid");
    win_set_flags(g.frame.window, 0, WF_QL_ROW);
    EXPECT_EQ(load_quick_links(g.sel, 0, 0), 0);
    EXPECT_FALSE(g.frame.window->flags & WF_QL_ROW);
    EXPECT_TRUE(g.frame.window->flags & WF_QL_ADMIN);
    EXPECT_EQ(quick_links_command(0), 0);
    EXPECT_EQ(g.calls().find("Can't execute"), std::string::npos) << g.calls();
}

// Without a SELECT nothing is checked and no flag changes.
TEST(quick_links, a_screen_without_a_select_has_no_quick_links) {
    grid_fixture g("price-grid");
    EXPECT_EQ(load_quick_links(nullptr, 0, 0), 0);
    EXPECT_FALSE(g.frame.window->flags & WF_QL_ADMIN);
    EXPECT_STREQ(quick_links_key_text(nullptr), "");
}
