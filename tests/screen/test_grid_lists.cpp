// The window-level helpers of review areas and data grids on the recording back end: marks,
// row shifts and clears of a grid, scrolling a review area's rows, and the grid refresh.
#include "screen/grid_lists.h"
#include "screen/lists.h"
#include "screen/print.h"
#include "tests/screen/screen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class grid_lists : public screen_test {
protected:
    bool called(const std::string& line) const {
        return std::find(gui.calls.begin(), gui.calls.end(), line) != gui.calls.end();
    }
    // A window of 20 by 60 holding a grid (id 4) of that height at row 2, and one column of it.
    void make_grid(int height) {
        w = win_create(nullptr, 0, 20, 60, 0, 0);
        grid = sobj_create_c(SK_GRID, w, 4, 0, height, 58, 2, 0, 0, 0, 0);
        sobj_set_text(grid, "", 0);
        col = sobj_create_i(SK_GRID_COLUMN, w, 40, 0, 1, 10, 0, 1);
        col->owner_id = 4;
        sobj_set_text(col, "Title", 0);
    }
    scr_window* w = nullptr;
    scr_object *grid = nullptr, *col = nullptr;
};

TEST_F(grid_lists, a_grid_gets_its_shifts_clears_marks_and_refresh_through_the_back_end) {
    make_grid(11);
    gui.calls.clear();
    win_region_scroll(w, nullptr, 1, 10, 1);
    EXPECT_TRUE(called("list_set_rows 1 10 1"));
    EXPECT_TRUE(called("sobj_set_pos 50"));
    win_region_clear(w, grid, 3, 5);
    EXPECT_TRUE(called("list_clear_rows 3 5"));
    win_list_mark_row(w, grid, 2, 1);
    EXPECT_TRUE(called("sobj_modify kind=10 mode=0 bits=0x20 row=2 col=0 ''"));
    EXPECT_EQ(grid->row_c, 2);  // a mark does not move the grid
    win_lists_refresh(w, 0);
    EXPECT_TRUE(called("grid_refresh 4"));
    gui.calls.clear();
    win_lists_refresh(w, 5);
    EXPECT_TRUE(gui.calls.empty());
    // A cell text stays with its row; the column does not move.
    sobj_modify_i(col, 0, 0, 3, -1, "south");
    EXPECT_EQ((gui.cells[{col, 3}]), "south");
    EXPECT_EQ(col->row_c, 0);
    EXPECT_EQ(col->size_pct, 3);
}

// The recorded cells move with the grid's rows: a shift up drops the first row's cell and empties
// the last; a shift down the reverse; a clear empties rows; a destroyed column keeps no cells.
TEST_F(grid_lists, a_grid_s_recorded_cells_follow_its_shifts_and_clears) {
    make_grid(6);
    auto fill = [&] {
        gui.cells.clear();
        for (int r = 1; r <= 5; ++r) sobj_modify_i(col, 0, 0, r, -1, std::string(1, char('a' + r - 1)).c_str());
    };
    auto rows = [&] {
        std::string s;
        for (int r = 1; r <= 5; ++r) {
            auto at = gui.cells.find({col, r});
            s += at == gui.cells.end() ? "." : at->second;
        }
        return s;
    };
    struct {
        int first, last, remove;
        const char* rows;
    } shifts[] = {{1, 5, 1, "bcde."}, {2, 4, 1, "acd.e"}, {1, 5, 0, ".abcd"}, {0, 9, 0, ".abcd"}, {4, 2, 1, "abcde"}};
    for (auto& s : shifts) {
        fill();
        win_region_scroll(w, grid, s.first, s.last, s.remove);
        EXPECT_EQ(rows(), s.rows) << s.first << ".." << s.last << " " << s.remove;
    }
    fill();
    win_region_clear(w, grid, 2, 3);
    EXPECT_EQ(rows(), "a..de");
    EXPECT_EQ(gui.column_titles[col], "Title");
    sobj_delete(col);
    EXPECT_EQ(rows(), ".....");
    EXPECT_EQ(gui.column_titles.count(col), 0u);
}

TEST_F(grid_lists, a_review_area_moves_the_objects_of_its_columns_one_row) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    scr_object* area = sobj_create_c(SK_REVIEW, w, 2, 0, 4, 30, 5, 0, 0, 0, 0);
    sobj_set_text(area, "", 0);
    scr_object* r6 = sobj_create_i(SK_TEXT, w, 0, 0, 1, 5, 6, 2);
    sobj_set_text(r6, "six", 0);
    scr_object* r7 = sobj_create_i(SK_TEXT, w, 0, 0, 1, 5, 7, 2);
    sobj_set_text(r7, "seven", 0);
    scr_object* outside = sobj_create_i(SK_TEXT, w, 0, 0, 1, 5, 7, 40);
    sobj_set_text(outside, "right", 0);
    win_region_scroll(w, area, 5, 8, 1);
    EXPECT_EQ(r6->row_c, 5);
    EXPECT_EQ(r7->row_c, 6);
    EXPECT_EQ(outside->row_c, 7);
    win_region_scroll(w, area, 5, 8, 0);
    EXPECT_EQ(r6->row_c, 6);
    EXPECT_EQ(r7->row_c, 7);
}

}  // namespace
