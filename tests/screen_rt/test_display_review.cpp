// Review screens and data grids: headings from the prompt pass, the grid shown only after its
// headings, cells of the current review row, and prompts on the line above a review area.
#include <gtest/gtest.h>

#include <string>

#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "tests/screen_rt/display_screen.h"

namespace {


void first_row(table_image& t, const char* screen, int row) { t.put16(t.proc(screen) + PROC_REVIEW_ROW, row); }

}  // namespace

TEST(display_review, a_data_grid_is_shown_once_its_headings_exist) {
    display_screen_test s("grid.spl", "stock-grid", [](table_image& t) { first_row(t, "stock-grid", 4); });
    scr_state state;
    state.review_row = 2;
    s.frame.work = &state;
    review_area_object();
    scr_object* grid = s.object(SK_GRID, uint32_t(grid_id(s.frame.procedure)));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->flags & OA_GRID_NEW);
    EXPECT_EQ(grid->height_c, 6);  // five rows and the header
    show_prompts(s.frame.procedure, s.detail());
    EXPECT_FALSE(grid->flags & OA_GRID_NEW);
    // One header cell per column, at the field's column, titled by its prompt; no prompt texts.
    std::string cells;
    for (scr_object* o = s.window()->oldest; o; o = o->newer) {
        EXPECT_NE(o->kind, SK_TEXT);
        if (o->kind == SK_GRID_COLUMN) {
            EXPECT_EQ(o->owner_id, grid_id(s.frame.procedure));
            cells += std::to_string(o->col_c) + ":" + s.gui.objects[o].text + " ";
        }
    }
    EXPECT_EQ(cells, "1:Code 11:Qty ");
    scr_object* qty = sobj_find_cell(s.window(), grid_id(s.frame.procedure), 11);
    ASSERT_NE(qty, nullptr);
    EXPECT_TRUE(qty->flags & OA_RIGHT);  // numbers right-aligned
    // The data pass fills the current review row's cells and makes no entry fields.
    s.gui.calls.clear();
    s.frame.flags |= SCF_REVIEW_ROW;
    display_from(s.frame.procedure, get_be24(op_table_base + s.frame.procedure + PROC_BEFORE));
    display_from(s.frame.procedure, s.detail());
    for (scr_object* o = s.window()->oldest; o; o = o->newer) EXPECT_NE(o->kind, SK_ENTRY);
    std::string modified;
    for (const std::string& c : s.gui.calls)
        if (c.rfind("sobj_modify kind=11", 0) == 0) modified += c + "\n";
    EXPECT_NE(modified.find("row=3 col=1 'AB12  '"), std::string::npos) << modified;
    EXPECT_NE(modified.find("row=3 col=11 '   7'"), std::string::npos) << modified;
    s.frame.work = nullptr;
}

TEST(display_review, prompts_of_a_review_row_stand_above_the_review_area) {
    display_screen_test s("grid.spl", "stock-review", [](table_image& t) { first_row(t, "stock-review", 6); });
    show_prompts(s.frame.procedure, s.detail());
    std::string titles;
    for (scr_object* o = s.window()->oldest; o; o = o->newer)
        if (o->kind == SK_TEXT)
            titles += std::to_string(o->row_c) + "," + std::to_string(o->col_c) + ":" + s.gui.objects[o].text + " ";
    // Row 5 of the screen (window row 4), at each item's own column.
    EXPECT_EQ(titles, "4,1:Code 4,11:Quantity ");
}

TEST(display_review, an_item_of_the_review_row_lands_on_the_current_row) {
    display_screen_test s("grid.spl", "stock-review", [](table_image& t) { first_row(t, "stock-review", 6); });
    scr_state state;
    state.review_row = 2;
    s.frame.work = &state;
    s.frame.flags |= SCF_REVIEW_ROW;
    ASSERT_EQ(s.displays.size(), 1u);
    uint32_t item = get_be24(op_table_base + s.displays[0] + OPR_A);
    EXPECT_EQ(display_item(s.frame.procedure, item, 1, 0), 4);
    scr_object* o = s.window()->newest;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kind, SK_TEXT);
    EXPECT_EQ(o->row_c, 7);  // screen row 6 + 2 review rows, in the window
    EXPECT_EQ(o->col_c, 11);
    // An object of the current review row, without the data look inside the review area.
    EXPECT_TRUE(o->flags & OA_REVIEW_ROW);
    EXPECT_FALSE(o->flags & OA_DATA_LOOKS);
    EXPECT_EQ(last_display_row, 8);
    // Measuring draws nothing and leaves the display state.
    last_display_row = 0;
    EXPECT_EQ(display_item(s.frame.procedure, item, 1, 1), 4);
    EXPECT_EQ(last_display_row, 0);
    EXPECT_EQ(s.window()->newest, o);
    s.frame.work = nullptr;
}

// In export mode a grid cell goes to the export (none is open here): nothing is drawn, inside
// the review rows or outside them.
TEST(display_review, a_grid_cell_in_export_mode_draws_nothing) {
    display_screen_test s("grid.spl", "stock-grid", [](table_image& t) { first_row(t, "stock-grid", 4); });
    s.frame.flags |= SCF_REVIEW_ROW | SCF_EXPORT;
    acc_desc d;
    get_acc(s.fields.at("item-code"), &d, 1);
    EXPECT_NO_THROW(display_field_current(&d, 1, 0));
    acc_desc outside = d;
    outside.row = 1;
    EXPECT_NO_THROW(display_field_current(&outside, 1, 0));
    EXPECT_EQ(s.window()->newest, nullptr);
}
