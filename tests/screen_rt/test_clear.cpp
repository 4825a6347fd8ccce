// CLEAR: rows, CLEAR DATA, a bare CLEAR on a review screen, and the review rows scrolled.
#include <gtest/gtest.h>

#include <string>

#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "tests/screen_rt/display_screen.h"

namespace {


// The texts of the window's kind 2 objects, oldest first, as "row:text".
std::string texts(const display_screen_test& s) {
    std::string out;
    for (scr_object* o = s.window()->oldest; o; o = o->newer) {
        if (o->kind != SK_TEXT) continue;
        auto it = s.gui.objects.find(o);
        out += std::to_string(o->row_c) + ":" + (it == s.gui.objects.end() ? "" : it->second.text) + " ";
    }
    return out;
}

// The review screen's area starts at row 3.
void review_from_row_3(table_image& t) { t.put16(t.proc("review-lines") + PROC_REVIEW_ROW, 3); }

}  // namespace

TEST(clear, rows_with_absolute_coordinates_leave_the_last_row) {
    display_screen_test s("clear.spl", "wipe-rows");
    display_from(s.frame.procedure, s.detail());
    // Rows 5 to 8 with absolute coordinates clear rows 5 to 7 (window rows 4 to 6).
    EXPECT_EQ(texts(s), "3:r4 7:r8 8:r9 ");
}

TEST(clear, clear_data_empties_fields_and_data_but_leaves_prompts) {
    display_screen_test s("clear.spl", "entry-form");
    display_screen(s.frame.procedure, 1);
    uint32_t name = s.fields.at("cust-name"), amount = s.fields.at("amount");
    acc_desc d;
    get_acc(name, &d, 0);
    EXPECT_EQ(s.text_of(SK_ENTRY, d.record), "Smith     ");
    get_acc(amount, &d, 0);
    uint32_t amount_id = d.record;
    EXPECT_EQ(s.text_of(SK_ENTRY, amount_id), "  42");
    std::string before = texts(s);
    EXPECT_NE(before.find("Label"), std::string::npos) << before;
    EXPECT_NE(before.find("Smith"), std::string::npos) << before;
    refresh_fields(s.frame.procedure, 1);
    get_acc(name, &d, 0);
    EXPECT_EQ(s.text_of(SK_ENTRY, d.record), "");
    EXPECT_EQ(s.text_of(SK_ENTRY, amount_id), "");
    std::string after = texts(s);
    EXPECT_NE(after.find("Name"), std::string::npos) << after;
    EXPECT_NE(after.find("Amount"), std::string::npos) << after;
    EXPECT_NE(after.find("Label"), std::string::npos) << after;
    EXPECT_EQ(after.find("Smith"), std::string::npos) << after;
}

TEST(clear, a_bare_clear_on_a_review_screen_rebuilds_an_empty_review_area) {
    display_screen_test s("clear.spl", "review-lines", review_from_row_3);
    sobj_create_i(SK_TEXT, s.window(), 0, 0, 1, 5, 10, 1);
    sobj_create_i(SK_ENTRY, s.window(), 77, 0, 1, 5, 1, 1);
    clear_area(0, 0, 0, 0, 1);
    scr_object* o = s.window()->newest;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->older, nullptr);  // nothing else is left
    EXPECT_EQ(o->kind, SK_REVIEW);
    EXPECT_EQ(o->id, uint32_t(grid_id(s.frame.procedure)));
    EXPECT_EQ(o->row_c, 2);          // the first review row in the window
    EXPECT_EQ(o->height_c, 20);      // 10 rows of 2 lines
    EXPECT_EQ(o->width_c, 80);
    // The column lines learnt from the review row: the field at column 10, the item at 30.
    ASSERT_NE(o->extra, nullptr);
    const unsigned char* lines = static_cast<const unsigned char*>(o->extra) + REVIEW_EXTRA_LINES;
    EXPECT_EQ(lines[0], 9);
    EXPECT_EQ(lines[1], 29);
    EXPECT_EQ(lines[2], 0);
}

TEST(clear, review_rows_map_onto_the_current_row) {
    display_screen_test s("clear.spl", "review-lines", [](table_image& t) {
        uint32_t p = t.proc("review-lines");
        t.put16(p + PROC_REVIEW_ROW, 8);
        t.put16(p + PROC_REVIEW_COUNT, 5);
        t.put16(p + PROC_REVIEW_LINES, 2);
    });
    scr_state state;
    state.review_row = 3;
    s.frame.work = &state;
    uint32_t p = s.frame.procedure;
    EXPECT_EQ(review_row_map(p, 9), 9);  // no review row is being displayed
    s.frame.flags |= SCF_REVIEW_ROW;
    EXPECT_EQ(review_row_map(p, 9), 15);
    EXPECT_EQ(review_row_map(p, 10), 14);
    EXPECT_EQ(review_row_map(p, 8), 14);
    EXPECT_EQ(review_row_map(p, 7), 7);    // above the area
    EXPECT_EQ(review_row_map(p, 18), 18);  // below it
    EXPECT_EQ(in_review_rows(8), 1);
    EXPECT_EQ(in_review_rows(17), 1);
    EXPECT_EQ(in_review_rows(18), 0);
    s.frame.work = nullptr;
}

TEST(clear, review_rows_scrolled_down_from_the_current_row) {
    display_screen_test s("clear.spl", "review-lines", review_from_row_3);
    scr_state state;
    state.review_row = 3;
    s.frame.work = &state;
    // One text on each of the area's 20 lines (window rows 2 to 21).
    for (int line = 0; line < 20; ++line) {
        scr_object* o = sobj_create_i(SK_TEXT, s.window(), 0, 0, 1, 3, 2 + line, 0);
        sobj_set_text(o, std::to_string(line + 1).c_str(), 0);
    }
    review_scroll_down(s.frame.procedure, 1);
    // Lines 7 to 20 move down by two lines; lines 19 and 20 fall off; lines 7 and 8 are blank.
    std::string expect;
    for (int line = 1; line <= 6; ++line) expect += std::to_string(line + 1) + ":" + std::to_string(line) + " ";
    for (int line = 9; line <= 20; ++line) expect += std::to_string(line + 1) + ":" + std::to_string(line - 2) + " ";
    std::string got;
    for (int row = 0; row < 23; ++row)
        for (scr_object* o = s.window()->oldest; o; o = o->newer)
            if (o->kind == SK_TEXT && o->row_c == row) got += std::to_string(row) + ":" + s.gui.objects[o].text + " ";
    EXPECT_EQ(got, expect);
    s.frame.work = nullptr;
}

TEST(clear, a_one_row_rectangle_in_a_review_row_removes_only_what_lies_inside) {
    for (bool review_row : {true, false}) {
        SCOPED_TRACE(review_row);
        display_screen_test s("clear.spl", "review-lines", review_from_row_3);
        uint32_t op = 0;
        for (uint32_t o = s.detail(); o; o = op_next(table_at(o)))
            if (op_table_base[o + OPR_OPCODE] == OP_CLEAR) op = o;
        ASSERT_NE(op, 0u);
        // Window row 2 is screen row 3: one text inside columns 5 to 40, one reaching in from the left.
        sobj_set_text(sobj_create_i(SK_TEXT, s.window(), 0, 0, 1, 5, 2, 9), "in", 0);
        sobj_set_text(sobj_create_i(SK_TEXT, s.window(), 0, 0, 1, 6, 2, 0), "side", 0);
        ASSERT_EQ(texts(s), "2:in 2:side ");
        if (review_row) s.frame.flags |= SCF_REVIEW_ROW;
        const unsigned char* o = op_table_base + op;
        clear_area(op_a(o), op_b(o), 0, 0, 1);
        // As the data of a review row only what lies wholly inside goes; otherwise whatever
        // reaches into the rectangle from the side goes too.
        EXPECT_EQ(texts(s), review_row ? "2:side " : "");
    }
}

// The column stops of a review area's column lines: a start, the positions it covers, and what
// did not fit the 132 positions.
TEST(clear, column_stops_mark_starts_and_covered_positions) {
    cols_clear();
    EXPECT_EQ(cols_mark(130, 5), 3);
    EXPECT_EQ(col_stops[130], 1);
    EXPECT_EQ(col_stops[131], 2);
    EXPECT_EQ(cols_mark(10, 4), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(col_stops + 9), 6), std::string("\0\1\2\2\2\0", 6));
    EXPECT_EQ(cols_mark(12, 3), 0);  // inside the first: still covered, no new start
    EXPECT_EQ(col_stops[12], 2);
    EXPECT_EQ(col_stops[14], 2);
    EXPECT_EQ(cols_mark(132, 1), 0);
    EXPECT_EQ(cols_mark(-1, 9), 0);
    cols_clear();
    EXPECT_EQ(col_stops[130], 0);
}
