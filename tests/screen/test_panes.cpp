// Master/detail pane sets: the detail pane follows the master's current item.
#include "foundation/catalogue.h"
#include "screen/pane.h"
#include "screen/print.h"
#include "screen_fixture.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Groups of members: the master lists groups 0..n-1, the detail the members of the current group.
std::vector<int> group_sizes;
std::map<std::pair<int, int>, std::pair<int, int>> drawn;  // (row, col) -> (item, highlight)
std::vector<std::string> events;
pane master_pane, detail_pane;
pane_set set;

void draw(int highlight, int item, int row, int col, scr_window* w) {
    drawn[{row, col}] = {item, highlight};
    char text[16];
    std::snprintf(text, sizeof text, item < 0 ? "" : "%c%d", highlight ? '>' : ' ', item);
    win_put(w, 0, row, col, text, 6);
}

void on_change(pane* p, int on) {
    events.push_back(std::string(p == &master_pane ? "master" : "detail") + " change " + std::to_string(on));
    // The master's new group refills the detail pane.
    if (p == &master_pane && on && p->current >= 0 && p->current < int(group_sizes.size())) {
        detail_pane.count = group_sizes[p->current];
        detail_pane.current = detail_pane.count ? 0 : -1;
        detail_pane.cur_row = detail_pane.first_row;
    }
}

void on_focus(pane* p, int on) {
    events.push_back(std::string(p == &master_pane ? "master" : "detail") + " focus " + std::to_string(on));
}

class panes : public screen_test {
protected:
    scr_window* w = nullptr;

    void SetUp() override {
        screen_test::SetUp();
        w = win_create(nullptr, 0, 20, 60, 2, 0);
        win_set_title(w, "Panes");
        make(30, 10, {});
    }
    // A master of `groups` items over `rows` rows from row 2, column 1; a detail of 5 rows at
    // column 20.
    void make(int groups, int rows, std::vector<int> sizes) {
        group_sizes = sizes.empty() ? std::vector<int>(groups, 3) : sizes;
        master_pane = {2, 1, rows, 10, 2, groups, 0, draw, on_focus, on_change};
        detail_pane = {2, 20, 5, 10, 2, 0, -1, draw, on_focus, on_change};
        set = {w, &master_pane, &detail_pane, nullptr};
        drawn.clear();
        events.clear();
    }
    static std::pair<int, int> at(int row, int col) { return drawn.count({row, col}) ? drawn[{row, col}] : std::make_pair(-2, 0); }
};

TEST_F(panes, start_places_the_master_item) {
    struct {
        int current, cur_row;
    } cases[] = {{12, 11}, {0, 2}, {3, 5}, {9, 11}};
    for (auto& c : cases) {
        make(30, 10, {});
        pane_set_start(&set, c.current);
        EXPECT_EQ(pane_set_get(), &set);
        EXPECT_EQ(pane_current(0), c.current);
        EXPECT_EQ(pane_cur_row(0), c.cur_row) << c.current;
        EXPECT_EQ(pane_detail_focused(), 0);
        EXPECT_EQ(events, std::vector<std::string>{"master change 1"});
        EXPECT_EQ(pane_count(1), 3) << "the caller refilled the detail";
    }
    pane_draw(&master_pane, 1);
    EXPECT_EQ(at(11, 1), std::make_pair(9, 1));
    EXPECT_EQ(at(2, 1), std::make_pair(0, 0));
    EXPECT_EQ(screen_of(w)[11], " >9");
}

TEST_F(panes, next_prev_and_pages) {
    struct {
        const char* label;
        int start;
        int (*move)(int);
        int current, cur_row;
        int status_msg;
    } cases[] = {
        {"next", 3, pane_next, 4, 6, 0},
        {"next on the last row scrolls", 9, pane_next, 10, 11, 0},
        {"next on the last item", 29, pane_next, 29, 11, 2},
        {"prev", 3, pane_prev, 2, 4, 0},
        {"prev on the first item", 0, pane_prev, 0, 2, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        make(30, 10, {});
        status_clear();
        pane_set_start(&set, c.start);
        pane_draw(&master_pane, 1);
        drawn.clear();
        EXPECT_EQ(c.move(0), c.current);
        EXPECT_EQ(pane_current(0), c.current);
        EXPECT_EQ(pane_cur_row(0), c.cur_row);
        EXPECT_EQ(gui.status, c.status_msg ? msg_text(c.status_msg) : "");
        if (!c.status_msg) {
            EXPECT_EQ(at(c.cur_row, 1), std::make_pair(c.current, 1));
            // The detail pane follows: drawn again from its own current item and highlighted.
            EXPECT_EQ(at(2, 20), std::make_pair(0, 1));
            EXPECT_EQ(at(5, 20).first, -1);
        }
    }
    // The scrolled master shows items 1 to 10 after next from item 9 on the last row.
    make(30, 10, {});
    pane_set_start(&set, 9);
    pane_next(0);
    EXPECT_EQ(at(2, 1).first, 1);
    EXPECT_EQ(at(10, 1).first, 9);

    // Pages.
    make(30, 10, {});
    pane_set_start(&set, 5);
    EXPECT_EQ(pane_page_up(0, 0), 0) << "from item 5 of a 10-row pane";
    EXPECT_EQ(pane_cur_row(0), 2);
    EXPECT_EQ(pane_page_down(0, 0), 10);
    EXPECT_EQ(pane_cur_row(0), 2);
    EXPECT_EQ(at(2, 1), std::make_pair(10, 1));
    EXPECT_EQ(pane_page_down(0, 2), 20);
    EXPECT_EQ(pane_cur_row(0), 11) << "mode 2: on the last row";
    EXPECT_EQ(pane_page_down(0, 0), 29) << "clamped to the last item";
    EXPECT_EQ(pane_page_down(0, 0), -1) << "at the last item";
    EXPECT_EQ(pane_page_up(0, 0), 19);
    make(0, 10, {});
    pane_set_start(&set, 0);
    EXPECT_EQ(pane_page_down(0, 0), -1);
    EXPECT_EQ(pane_page_up(0, 0), -1);
    EXPECT_EQ(pane_next(0), -1);
}

TEST_F(panes, focus_insert_and_delete) {
    make(4, 10, {2, 0, 1, 3});
    pane_set_start(&set, 1);  // group 1 is empty
    EXPECT_EQ(pane_focus_detail(), -1);
    EXPECT_EQ(pane_detail_focused(), 0) << "focus stays on the master";
    pane_next(0);  // group 2: one member
    events.clear();
    EXPECT_EQ(pane_focus_detail(), 0);
    EXPECT_EQ(pane_detail_focused(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"master focus 0", "detail focus 1"}));
    EXPECT_EQ(pane_focus_detail(), 0) << "already there: the focused pane's item";
    // Deleting the only member returns the focus to the master.
    EXPECT_EQ(pane_delete(2), -1);
    EXPECT_EQ(pane_count(1), 0);
    EXPECT_EQ(pane_detail_focused(), 0);
    EXPECT_EQ(pane_focus_master(), 2) << "on the master already";

    // Deleting the last item of several moves to the previous one.
    make(5, 10, {});
    pane_set_start(&set, 4);
    EXPECT_EQ(pane_delete(0), 3);
    EXPECT_EQ(pane_count(0), 4);
    // A middle item: the next one comes into its row.
    make(5, 10, {});
    pane_set_start(&set, 1);
    drawn.clear();
    EXPECT_EQ(pane_delete(0), 1);
    EXPECT_EQ(at(3, 1), std::make_pair(1, 1));
    EXPECT_EQ(at(4, 1).first, 3) << "drawn as numbered before the removal";

    // Insert: an empty pane refuses; otherwise the rows move down and the current row is empty.
    make(0, 10, {});
    pane_set_start(&set, 0);
    EXPECT_EQ(pane_insert(0), -1);
    make(5, 10, {});
    pane_set_start(&set, 2);
    drawn.clear();
    EXPECT_EQ(pane_insert(0), 2);
    EXPECT_EQ(pane_count(0), 6);
    EXPECT_EQ(at(4, 1), std::make_pair(-1, 1));
    EXPECT_EQ(at(5, 1).first, 2);
}

TEST_F(panes, mouse_selects_in_either_pane) {
    make(30, 10, {});
    pane_set_start(&set, 0);
    pane_redraw_both();
    // A click on the detail pane's third row: focus there, its item 2 current.
    mouse_row = w->row_c + 4;
    mouse_col = w->col_c - 1 + 20 + 3;
    events.clear();
    EXPECT_EQ(pane_mouse(), 2);
    EXPECT_EQ(pane_detail_focused(), 1);
    EXPECT_EQ(pane_current(1), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"master focus 0", "detail focus 1"}));
    EXPECT_EQ(at(4, 20), std::make_pair(2, 1));
    // Again on the same row: the current item, nothing changes.
    events.clear();
    EXPECT_EQ(pane_mouse(), 2);
    EXPECT_TRUE(events.empty());
    // Below the detail's items, and beside both panes: -1.
    mouse_row = w->row_c + 6;
    EXPECT_EQ(pane_mouse(), -1);
    mouse_row = w->row_c + 3;
    mouse_col = w->col_c + 40;
    EXPECT_EQ(pane_mouse(), -1);
    // Back in the master: its item at the clicked row.
    mouse_row = w->row_c + 7;
    mouse_col = w->col_c + 2;
    EXPECT_EQ(pane_mouse(), 5);
    EXPECT_EQ(pane_detail_focused(), 0);
}

}  // namespace
