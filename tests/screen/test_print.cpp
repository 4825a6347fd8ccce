// Text output, clearing, boxes and row scrolling.
#include "screen/print.h"
#include "screen_fixture.h"

#include <algorithm>
#include <string>

using print = screen_test;

namespace {
// The text objects of a window by position: "row,col:text".
std::vector<std::string> layout(gui_recorder& gui, scr_window* w) {
    std::vector<std::string> v;
    for (scr_object* o = w->oldest; o; o = o->newer)
        v.push_back(std::to_string(o->row_c) + "," + std::to_string(o->col_c) + ":" + gui.objects[o].text);
    std::sort(v.begin(), v.end());
    return v;
}
using strings = std::vector<std::string>;
}  // namespace

TEST_F(print, two_lines_and_the_cursor) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    EXPECT_NE(win_print(w, 0, 5, 10, "First\nSecond"), 0);
    EXPECT_EQ(layout(gui, w), (strings{"5,10:First", "6,0:Second"}));
    EXPECT_EQ(w->cursor_row, 6);
    EXPECT_EQ(w->cursor_col, 6);
    // Negative positions print at the cursor.
    win_print(w, 0, -1, -1, "!");
    EXPECT_EQ(layout(gui, w).back(), "6,6:!");
    // A newline on the last row wraps the cursor to row 0.
    win_print(w, 0, 19, 0, "end\n");
    EXPECT_EQ(w->cursor_row, 0);
    EXPECT_EQ(w->cursor_col, 0);
}

TEST_F(print, pieces) {
    struct {
        const char* text;
        uint32_t flags;
        strings want;
    } cases[] = {
        {"\tTab", 0, {"2,7:Tab"}},            // a leading tab moves 4 columns on
        {"A\aB", 0, {"2,3:A B"}},             // a bell becomes a blank in one padded object
        {"    ", SO_REVERSE, {"2,3:    "}},   // reverse blanks are drawn
        {"    ", 0, {}},                      // plain blanks only clear
    };
    for (auto& c : cases) {
        scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
        win_print(w, c.flags, 2, 3, c.text);
        EXPECT_EQ(layout(gui, w), c.want) << c.text;
        win_delete(w);
    }
}

TEST_F(print, blanks_clear_what_lies_inside) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    win_print(w, 0, 1, 0, "ab");
    win_print(w, 0, 1, 5, "cd");
    win_print(w, 0, 1, 9, "long text");
    win_print(w, 0, 1, 0, "        ");  // covers columns 0..7
    EXPECT_EQ(layout(gui, w), (strings{"1,9:long text"}));
    EXPECT_EQ(w->cursor_col, 8);
}

TEST_F(print, win_put_pads_and_cuts) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    EXPECT_EQ(win_put(w, 0, 0, 0, "abc", 0), 0);
    EXPECT_EQ(w->newest, nullptr);
    EXPECT_EQ(win_put(w, 0, 3, 4, "ab\ncd", 6), 10);
    EXPECT_EQ(gui.objects[w->newest].text, "ab    ");
    std::string big(600, 'y');
    win_put(w, 0, 4, 0, big.c_str(), 600);
    EXPECT_EQ(gui.objects[w->newest].text, std::string(511, 'y'));  // cut to 511
    EXPECT_EQ(w->newest->width_c, 255);                             // an object is at most 255 cells wide
}

TEST_F(print, formatted_text_is_cut_to_its_buffer) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    std::string big(2000, 'z');
    win_printf(w, 0, 0, 0, "%s", big.c_str());
    ASSERT_NE(w->newest, nullptr);
    EXPECT_EQ(gui.objects[w->newest].text, std::string(511, 'z'));
}

TEST_F(print, clear_area_modes) {
    struct {
        int mode;
        int entry_col;    // the entry field spans 3 columns from here; the area is columns 2..9
        bool entry_stays;
        bool entry_blanked;
    } cases[] = {
        {0, 4, true, true},    // blanked, kept with its control
        {1, 4, false, false},  // deleted
        {1, 8, true, false},   // sticks out of the area: kept
        {-1, 8, false, false}, // touching is enough
        {0, 8, true, false},   // only data objects are taken by overlap
    };
    for (auto& c : cases) {
        scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
        scr_object* e = sobj_create_i(SK_ENTRY, w, 0, SO_REVERSE, 1, 3, 5, c.entry_col);
        sobj_set_text(e, "abc", 0);
        win_clear_area_i(w, 5, 2, 1, 8, c.mode);
        bool stays = w->newest == e;  // the only object of the window
        EXPECT_EQ(stays, c.entry_stays) << "mode " << c.mode << " col " << c.entry_col;
        if (stays) {
            EXPECT_EQ(gui.objects[e].text.empty(), c.entry_blanked);
            EXPECT_EQ((e->flags & SO_ATTRS) == 0, c.entry_blanked);
        }
        win_delete(w);
    }
}

TEST_F(print, clear_area_takes_a_grid_with_its_columns) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    scr_object* grid = sobj_create_i(SK_GRID, w, 5, 0, 6, 30, 2, 0);
    scr_object* col = sobj_create_i(SK_GRID_COLUMN, w, 6, 0, 6, 10, 2, 0);
    col->owner_id = 5;
    scr_object* framed = sobj_create_i(SK_TEXT, w, 0, 0x1, 1, 5, 10, 0);
    sobj_set_text(framed, "frame", 0);
    win_clear_area_i(w, 0, 0, 20, 60, 0);  // mode 0: the grid stays, the framed text is blanked
    EXPECT_EQ(objects_of(w).size(), 3u);
    EXPECT_EQ(gui.objects[framed].text, "");
    win_clear_area_i(w, 0, 0, 20, 60, 1);
    EXPECT_TRUE(objects_of(w).empty());
    (void)grid;
}

TEST_F(print, clear_window_homes_the_cursor) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    win_print(w, 0, 3, 3, "x\ny");
    win_clear(w);
    EXPECT_TRUE(objects_of(w).empty());
    EXPECT_EQ(w->cursor_row, 0);
    EXPECT_EQ(w->cursor_col, 0);
}

TEST_F(print, boxes) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    win_print(w, 0, 2, 4, "top");
    win_print(w, 0, 3, 4, "mid");
    win_box_title(w, "Caption", 0, 2, 2, 1, 20);  // height 1: only its top row is cleared
    EXPECT_EQ(layout(gui, w), (strings{"2,2:Caption", "3,4:mid"}));
    win_box_i(w, 0, 0, 0, 20, 60);  // a box over the whole window is not drawn
    win_box_i(w, 0, 5, 5, 0, 10);   // nor one without height
    EXPECT_EQ(objects_of(w).size(), 2u);
    win_print(w, 0, 9, 4, "bottom");
    win_box(w, nullptr, 0, 5, 2, 5, 20, 0, 0);
    EXPECT_EQ(layout(gui, w), (strings{"2,2:Caption", "3,4:mid", "5,2:"}));
}

TEST_F(print, scrolling_rows) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    for (int r = 3; r <= 10; ++r) win_printf(w, 0, r, 1, "row%d", r);
    win_print(w, 0, 11, 1, "below");
    win_scroll_rows(w, 3, 10, 1);
    EXPECT_EQ(layout(gui, w), (strings{"11,1:below", "3,1:row4", "4,1:row5", "5,1:row6", "6,1:row7", "7,1:row8",
                                       "8,1:row9", "9,1:row10"}));
    win_scroll_rows(w, 3, 10, 0);  // down: row 3 is empty, row 10 dropped
    EXPECT_EQ(layout(gui, w), (strings{"10,1:row10", "11,1:below", "4,1:row4", "5,1:row5", "6,1:row6", "7,1:row7",
                                       "8,1:row8", "9,1:row9"}));
}
