// Scrolling lists and multi-column lists over caller-drawn items, checked against the
// recorded screen.
#include "foundation/catalogue.h"
#include "screen/lists.h"
#include "screen/print.h"
#include "screen_fixture.h"

#include <map>
#include <string>
#include <vector>

namespace {

// What the draw callbacks were last asked to show, by row (scrolling list) or by cell.
std::map<int, int> row_item;
std::map<std::pair<int, int>, std::pair<int, int>> cell_item;  // (row, col) -> (item, highlight)

void draw_row(int item, int row, scr_window* w) {
    row_item[row] = item;
    char text[16];
    std::snprintf(text, sizeof text, item < 0 ? "" : "item %d", item);
    win_put(w, 0, row, 2, text, 10);
}

void draw_cell(int highlight, int item, int row, int col, scr_window* w) {
    cell_item[{row, col}] = {item, highlight};
    char text[16];
    std::snprintf(text, sizeof text, item < 0 ? "" : highlight ? ">%d" : " %d", item);
    win_put(w, highlight ? uint32_t(SO_REVERSE) : 0u, row, col, text, 5);
}

class lists : public screen_test {
protected:
    scr_window* w = nullptr;
    scr_object* region = nullptr;

    void SetUp() override {
        screen_test::SetUp();
        row_item.clear();
        cell_item.clear();
        w = win_create(nullptr, 0, 20, 60, 1, 0);
        win_set_title(w, "List");
        // The review area whose row marker and scroll bar show the list's position (a row
        // above and below the list's rows, which the list clears).
        region = sobj_create_i(SK_REVIEW, w, 0, 0, 7, 40, 4, 0);
        sobj_set_text(region, nullptr, 0);
    }

    // The items of rows first to last (-1 for an empty row).
    static std::vector<int> rows(int first, int last) {
        std::vector<int> v;
        for (int r = first; r <= last; ++r) v.push_back(row_item.count(r) ? row_item[r] : -2);
        return v;
    }
    // The rows whose texts carry the row marker.
    std::vector<int> marked() {
        std::vector<int> v;
        for (scr_object* o = w->oldest; o; o = o->newer)
            if (o->kind == SK_TEXT && (o->flags & SO_REVIEW_ROW)) v.push_back(o->row_c);
        return v;
    }
};

TEST_F(lists, show_places_the_item_by_mode) {
    struct {
        int item, mode;
        std::vector<int> shown;  // rows 5 to 9
        int row;
    } cases[] = {
        {10, 0, {8, 9, 10, 11, 12}, 7},
        {2, -1, {-1, -1, 0, 1, 2}, 9},
        {18, 1, {18, 19, -1, -1, -1}, 5},
        {1, 0, {0, 1, 2, 3, 4}, 6},       // a small item stands on row first + item
        {25, -1, {15, 16, 17, 18, 19}, 9},  // clamped to the last item
        {-3, 1, {0, 1, 2, 3, 4}, 5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.item);
        slist_init(w, 5, 9, 20, draw_row);
        EXPECT_EQ(slist_current(), -1);
        int want = c.item < 0 ? 0 : c.item > 19 ? 19 : c.item;
        EXPECT_EQ(slist_show(c.item, c.mode), want);
        EXPECT_EQ(rows(5, 9), c.shown);
        EXPECT_EQ(slist_row(), c.row);
        EXPECT_EQ(marked(), std::vector<int>{c.row});
        EXPECT_EQ(region->size_pct, c.row);
        EXPECT_EQ(gui.list_pos[region], want == 0 ? 1 : (want + 1) * 100 / 20);
    }
    std::vector<std::string> screen = screen_of(w);
    EXPECT_EQ(screen[5], "  item 0");
    EXPECT_EQ(screen[9], "  item 4");
    // An empty list draws every row empty.
    slist_init(w, 5, 9, 0, draw_row);
    EXPECT_EQ(slist_show(3, 0), 0);
    EXPECT_EQ(rows(5, 9), std::vector<int>(5, -1));
    EXPECT_EQ(slist_current(), -1);
}

TEST_F(lists, moving_one_item_and_a_page) {
    struct {
        const char* label;
        int item, mode;
        int (*move)();
        int current, row;
        std::vector<int> shown;
        const char* status;  // message number text on the status line, or none
        int status_msg;
    } cases[] = {
        {"next on a middle row", 10, 0, slist_next, 11, 8, {8, 9, 10, 11, 12}, nullptr, 0},
        {"next from the last row scrolls", 4, -1, slist_next, 5, 9, {1, 2, 3, 4, 5}, nullptr, 0},
        {"next on the last item", 19, -1, slist_next, 19, 9, {15, 16, 17, 18, 19}, "end", 2},
        {"prev from the first row scrolls", 8, 1, slist_prev, 7, 5, {7, 8, 9, 10, 11}, nullptr, 0},
        {"prev on the first item", 0, 1, slist_prev, 0, 5, {0, 1, 2, 3, 4}, "start", 1},
        {"page down from the last row", 7, -1, slist_page_down, 8, 5, {8, 9, 10, 11, 12}, nullptr, 0},
        {"page down near the end blanks the rest", 17, 1, slist_page_down, 18, 5, {18, 19, -1, -1, -1}, nullptr, 0},
        {"page down on the last item", 19, 0, slist_page_down, 19, 7, {17, 18, 19, -1, -1}, nullptr, 0},
        {"page up", 12, 1, slist_page_up, 11, 9, {7, 8, 9, 10, 11}, nullptr, 0},
        {"page up near the start", 3, 1, slist_page_up, 2, 9, {-1, -1, 0, 1, 2}, nullptr, 0},
        {"page up on the first item", 0, 0, slist_page_up, 0, 5, {0, 1, 2, 3, 4}, nullptr, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        status_clear();
        slist_init(w, 5, 9, 20, draw_row);
        slist_show(c.item, c.mode);
        EXPECT_EQ(c.move(), c.current);
        EXPECT_EQ(slist_current(), c.current);
        EXPECT_EQ(slist_row(), c.row);
        EXPECT_EQ(rows(5, 9), c.shown);
        EXPECT_EQ(marked(), std::vector<int>{c.row});
        EXPECT_EQ(gui.status, c.status_msg ? msg_text(c.status_msg) : "");
    }
    // prev_plain moves without the marker.
    slist_init(w, 5, 9, 20, draw_row);
    slist_show(6, 0);
    EXPECT_EQ(slist_prev_plain(), 5);
    EXPECT_TRUE(marked().empty());
}

TEST_F(lists, append_delete_and_mouse) {
    slist_init(w, 5, 9, 3, draw_row);
    slist_show(2, -1);  // 0..2 on rows 7..9
    EXPECT_EQ(slist_append(), 3);
    EXPECT_EQ(slist_count(), 4);
    EXPECT_EQ(slist_row(), 9);
    EXPECT_EQ(screen_of(w)[8], "  item 2") << "the rows moved up for the new item";
    EXPECT_EQ(screen_of(w)[9], "");

    // Deleting a middle item pulls the rows below up and draws the next one on the last row.
    slist_init(w, 5, 9, 20, draw_row);
    slist_show(0, 1);
    slist_next();  // item 1 on row 6
    slist_delete();
    EXPECT_EQ(slist_count(), 19);
    EXPECT_EQ(slist_current(), 1);
    EXPECT_EQ(row_item[9], 5) << "the item that came into the last row, counted as before the removal";
    // Deleting the last item moves the current one up a row.
    slist_init(w, 5, 9, 3, draw_row);
    slist_show(0, 1);
    slist_next();
    slist_next();  // item 2 on row 7
    slist_delete();
    EXPECT_EQ(slist_current(), 1);
    EXPECT_EQ(slist_row(), 6);
    EXPECT_EQ(marked(), std::vector<int>{6});
    // Without a current item nothing happens.
    slist_init(w, 5, 9, 3, draw_row);
    slist_delete();
    EXPECT_EQ(slist_count(), 3);

    // The mouse moves the list to the clicked row, stopping at the ends.
    slist_init(w, 5, 9, 20, draw_row);
    slist_show(0, 1);
    mouse_row = w->row_c + 8;
    EXPECT_EQ(slist_mouse(), 3);
    EXPECT_EQ(slist_row(), 8);
    mouse_row = w->row_c + 4;
    EXPECT_EQ(slist_mouse(), -1) << "above the rows";
    slist_init(w, 5, 9, 2, draw_row);
    slist_show(0, 1);
    status_clear();
    mouse_row = w->row_c + 9;
    EXPECT_EQ(slist_mouse(), 1);
    EXPECT_EQ(gui.status, msg_text(2));
}

TEST_F(lists, push_and_pop_keep_a_list_while_another_runs) {
    slist_init(w, 5, 9, 20, draw_row);
    slist_show(10, 0);
    slist_state* saved = slist_push();
    ASSERT_NE(saved, nullptr);
    slist_init(w, 2, 3, 4, draw_row);
    slist_show(3, 1);
    EXPECT_EQ(slist_count(), 4);
    slist_pop(saved);
    EXPECT_EQ(slist_count(), 20);
    EXPECT_EQ(slist_current(), 10);
    EXPECT_EQ(slist_row(), 7);
    slist_pop(nullptr);  // restores nothing
    EXPECT_EQ(slist_current(), 10);
    EXPECT_EQ(slist_next(), 11);

    clist_init(w, 1, 1, 6, 4, 3, 25, draw_cell);
    clist_goto(14);
    clist_state* c = clist_push();
    clist_init(w, 1, 1, 6, 2, 2, 3, draw_cell);
    EXPECT_EQ(clist_page_size(), 4);
    clist_pop(c);
    EXPECT_EQ(clist_page_size(), 12);
    EXPECT_EQ(clist_current(), 14);
    EXPECT_EQ(clist_page(), 1);
}

class columns : public lists {
protected:
    // 25 items, 4 rows, 3 columns of width 6 from row 1, column 1: 12 items a page.
    void start(int count = 25) { clist_init(w, 1, 1, 6, 4, 3, count, draw_cell); }
    // The item in the cell of page row r, column position c, and whether it is highlighted.
    static std::pair<int, int> at(int r, int c) { return cell_item[{1 + r, 1 + c * 6}]; }
};

TEST_F(columns, pages_and_moves) {
    struct {
        const char* label;
        int from;              // clist_goto first (-1: show page 0)
        int (*move)();
        int current, page, row, col;
        int status_msg;
    } cases[] = {
        {"next down a column", 0, clist_next, 1, 0, 1, 0, 0},
        {"next into the next column", 3, clist_next, 4, 0, 0, 1, 0},
        {"next from a page's last item shows the next page", 11, clist_next, 12, 1, 0, 0, 0},
        {"next on the last item", 24, clist_next, 24, 2, 0, 0, 2},
        {"prev from a page's first item shows the previous page", 12, clist_prev, 11, 0, 3, 2, 0},
        {"prev on the first item", 0, clist_prev, 0, 0, 0, 0, 1},
        {"right", 1, clist_right, 5, 0, 1, 1, 0},
        {"right from the last column shows the next page", 9, clist_right, 12, 1, 0, 0, 0},
        {"right without an item to the right", 22, clist_right, 22, 1, 2, 2, 0},
        {"left", 5, clist_left, 1, 0, 1, 0, 0},
        {"left from the first column shows the previous page", 13, clist_left, 11, 0, 3, 2, 0},
        {"left from item 2", 2, clist_left, 2, 0, 2, 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        status_clear();
        start();
        clist_goto(c.from);
        EXPECT_EQ(c.move(), c.current);
        EXPECT_EQ(clist_page(), c.page);
        EXPECT_EQ(clist_row(), c.row);
        EXPECT_EQ(clist_col(), c.col);
        EXPECT_EQ(at(c.row, c.col), std::make_pair(c.current, 1)) << "drawn as current";
        EXPECT_EQ(gui.status, c.status_msg ? msg_text(c.status_msg) : "");
    }
}

TEST_F(columns, showing_pages) {
    struct {
        int page, mode;
        int shown_page, current;
    } cases[] = {
        {5, 0, 2, 24},   // beyond the last page: the last page, its last item
        {1, 0, 1, 12},
        {1, 1, 1, 23},
        {2, 1, 2, 24},
        {-1, 1, 0, 0},   // negative: page 0, first item
    };
    for (auto& c : cases) {
        start();
        EXPECT_EQ(clist_show_page(c.page, c.mode), c.current) << c.page << "," << c.mode;
        EXPECT_EQ(clist_page(), c.shown_page);
        EXPECT_EQ(clist_current(), c.current);
    }
    // Page 2 holds item 24 only: every other cell is drawn empty.
    start();
    clist_show_page(2, 0);
    EXPECT_EQ(at(0, 0), std::make_pair(24, 1));
    EXPECT_EQ(at(1, 0).first, -1);
    EXPECT_EQ(at(3, 2).first, -1);
    EXPECT_EQ(screen_of(w)[1], " >24");
    // One page holds all: page 0 whatever is asked.
    start(7);
    EXPECT_EQ(clist_show_page(3, 1), 0);
    EXPECT_EQ(clist_page(), 0);
    // An exact number of pages has no empty page after them.
    start(24);
    EXPECT_EQ(clist_show_page(9, 0), 23);
    EXPECT_EQ(clist_page(), 1);
    EXPECT_EQ(clist_page_next(0), 23);
    EXPECT_EQ(clist_page_prev(0), 0);
}

TEST_F(columns, empty_lists_insert_delete_and_mouse) {
    start(0);
    EXPECT_EQ(clist_show_page(0, 0), -1);
    EXPECT_EQ(clist_next(), -1);
    EXPECT_EQ(clist_prev(), -1);
    EXPECT_EQ(clist_right(), -1);
    EXPECT_EQ(clist_left(), -1);
    EXPECT_EQ(clist_goto(0), -1);
    EXPECT_EQ(clist_mouse(), -1);

    // No current item: delete changes nothing.
    start();
    cell_item.clear();
    clist_delete();
    EXPECT_EQ(clist_count(), 25);
    EXPECT_TRUE(cell_item.empty());

    // Deleting item 5 draws the following items one cell back.
    start();
    clist_goto(5);
    clist_delete();
    EXPECT_EQ(clist_count(), 24);
    EXPECT_EQ(at(1, 1), std::make_pair(5, 1)) << "the next item, highlighted in the same cell";
    EXPECT_EQ(at(2, 1).first, 7);
    EXPECT_EQ(at(3, 2).first, 12);
    // Deleting the last item makes the previous one current.
    start();
    clist_goto(24);
    clist_delete();
    EXPECT_EQ(clist_current(), 23);
    EXPECT_EQ(clist_page(), 1);
    // Inserting draws the items from the current one on and an empty current cell.
    start();
    clist_goto(2);
    clist_insert();
    EXPECT_EQ(clist_count(), 26);
    EXPECT_EQ(at(2, 0), std::make_pair(-1, 1));
    EXPECT_EQ(at(3, 0).first, 3);

    // Mouse: a click on a cell makes it current; on the current cell it stays; outside, -1.
    start();
    clist_show_page(0, 0);
    mouse_row = w->row_c + 3;
    mouse_col = w->col_c + 8;  // second column
    EXPECT_EQ(clist_mouse(), 6);
    EXPECT_EQ(at(0, 0), std::make_pair(0, 0)) << "the old current item drawn plain";
    EXPECT_EQ(clist_mouse(), 6);
    mouse_row = w->row_c + 9;
    EXPECT_EQ(clist_mouse(), -1);
    start(5);
    clist_show_page(0, 0);
    mouse_row = w->row_c + 3;
    mouse_col = w->col_c + 14;  // third column: empty
    EXPECT_EQ(clist_mouse(), -1);
}

}  // namespace
