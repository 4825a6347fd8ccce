// The mode bar: the displayed length of hot-letter texts, the buttons' places (wrapping inside
// the window only), keyboard-driven modes left off, the moves between modes, hot letters,
// mouse picks and the greying of modes that need a current record.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/procedure.h"
#include "screen/keyq.h"
#include "tests/screen_rt/mode_screens.h"

namespace {

using place = std::pair<double, double>;

// The bar places of the modes in list order, (0, 0) for a mode not on the bar.
std::vector<std::pair<std::string, place>> places() {
    std::vector<std::pair<std::string, place>> out;
    for (mode_node* n = mode_list_head(); n; n = n->next) out.push_back({n->name, {n->bar_row, n->bar_col}});
    return out;
}

scr_object* button(const mode_screens& s, const char* name) {
    mode_node* n = mode_screens::node(name);
    return n ? sobj_find(s.window, SK_BUTTON, n->button_id, -1, -1) : nullptr;
}

// A mode's button: greyed (shown display-only), hidden (disabled), marked as the current mode
// (the default button).
constexpr uint32_t DISABLED = SO_DISPLAY_ONLY, HIDDEN = SO_DISABLED, MARKED = SO_CURRENT;

}  // namespace

TEST(mode_bar, menu_text_len_counts_what_is_shown) {
    struct {
        const char* text;
        int length;
    } cases[] = {
        {"&Entry", 5}, {"A&&B", 3}, {"& x", 3}, {"Entry", 5}, {"", 0}, {"a&", 2}, {"&&&x", 2}, {"C&orrect", 7},
    };
    for (auto& c : cases) EXPECT_EQ(menu_text_len(c.text), c.length) << c.text;
}

TEST(mode_bar, the_buttons_go_on_the_windows_last_line_and_leave_out_the_keyboard_modes) {
    mode_screens s;
    s.set_up("stock-screen");
    draw_mode_bar(s.frame.procedure, 0);
    std::vector<std::pair<std::string, place>> want = {
        {"find", {23, 3}}, {"next", {0, 0}}, {"prev", {0, 0}}, {"entry", {23, 8}}, {"correct", {23, 14}}, {"remove", {23, 22}},
    };
    EXPECT_EQ(places(), want);
    scr_object* find = button(s, "find");
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->row_c, 22);
    EXPECT_EQ(find->col_c, 2);
    EXPECT_EQ(s.gui.objects[find].text, "&Find");
    EXPECT_TRUE(find->flags & MARKED);  // the current mode
    EXPECT_FALSE(button(s, "entry")->flags & MARKED);
    EXPECT_EQ(button(s, "next"), nullptr);
}

TEST(mode_bar, a_bar_wider_than_the_window_wraps_only_inside_it) {
    struct {
        const char* screen;
        place remove;
    } cases[] = {
        {"wrap-inside", {6, 2}},  // line 5 is above the window's bottom line 10
        {"wrap-edge", {10, 21}},  // on the bottom line: the buttons run on past the edge
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.screen);
        mode_screens s;
        s.set_up(c.screen, 0, nullptr, 10, 20);
        draw_mode_bar(s.frame.procedure, 0);
        mode_node* correct = mode_screens::node("correct");
        mode_node* remove = mode_screens::node("remove");
        ASSERT_TRUE(correct && remove);
        EXPECT_EQ(correct->bar_col, 13);
        EXPECT_EQ(place(remove->bar_row, remove->bar_col), c.remove);
    }
}

TEST(mode_bar, a_screen_of_keyboard_modes_only_shows_them_after_the_second_pass) {
    mode_screens s;
    s.set_up("keys-only");
    draw_mode_bar(s.frame.procedure, 0);
    std::vector<std::pair<std::string, place>> want = {{"next", {23, 3}}, {"prev", {23, 8}}};
    EXPECT_EQ(places(), want);
}

TEST(mode_bar, moves_wrap_round_the_list_and_hot_letters_choose_without_performing) {
    mode_screens s;
    s.set_up("two-c");
    draw_mode_bar(s.frame.procedure, 0);
    ASSERT_EQ(mode_screens::current(), "entry");
    // Correct and Copy share the hot letter C: the first after the current one becomes current.
    EXPECT_EQ(mode_by_letter('C'), 0);
    EXPECT_EQ(mode_screens::current(), "correct");
    EXPECT_EQ(mode_by_letter('c'), 0);
    EXPECT_EQ(mode_screens::current(), "copy");
    EXPECT_EQ(mode_by_letter('c'), 0);
    EXPECT_EQ(mode_screens::current(), "correct");
    EXPECT_EQ(mode_by_letter('e'), 1);
    EXPECT_EQ(mode_screens::current(), "entry");
    int beeps = s.gui.beeps;
    EXPECT_EQ(mode_by_letter('z'), 0);
    EXPECT_EQ(mode_screens::current(), "entry");
    EXPECT_EQ(s.gui.beeps, beeps + 1);
    mode_next();
    EXPECT_EQ(mode_screens::current(), "correct");
    mode_next();
    mode_next();
    EXPECT_EQ(mode_screens::current(), "entry");
    mode_prev();
    EXPECT_EQ(mode_screens::current(), "copy");
    mode_prev();
    EXPECT_EQ(mode_screens::current(), "correct");
    // Button kinds: the record modes, and the others.
    EXPECT_FALSE(button(s, "entry")->flags & 0x10000);
    EXPECT_TRUE(button(s, "copy")->flags & 0x10000);
}

TEST(mode_bar, modes_that_need_a_record_are_greyed_without_one) {
    mode_screens s;
    s.set_up("two-c");
    draw_mode_bar(s.frame.procedure, 0);
    set_mode_enables(0);
    EXPECT_TRUE(button(s, "correct")->flags & DISABLED);
    EXPECT_FALSE(button(s, "entry")->flags & DISABLED);
    EXPECT_FALSE(s.window->flags & 0x4000);
    EXPECT_EQ(mode_unselectable(mode_screens::node("correct")), 1);
    mode_next();  // past the greyed Correct
    EXPECT_EQ(mode_screens::current(), "copy");
    EXPECT_EQ(mode_by_letter('c'), 1);  // only Copy is selectable
    set_mode_enables(1);
    for (const char* m : {"entry", "correct", "copy"}) EXPECT_TRUE(button(s, m)->flags & DISABLED) << m;
    set_mode_enables(-1);
    for (const char* m : {"entry", "correct", "copy"}) EXPECT_TRUE(button(s, m)->flags & HIDDEN) << m;
    // With a current record Correct is offered, and the window takes clicks as the correct click.
    proc_frame* screen_frame = cur_frame;
    cur_frame = nullptr;
    run_procedure(s.proc("load-stock"), 0, 0, 0, 0, 0, nullptr);
    cur_frame = screen_frame;
    set_mode_enables(0);
    for (const char* m : {"entry", "correct", "copy"}) EXPECT_FALSE(button(s, m)->flags & (DISABLED | HIDDEN)) << m;
    EXPECT_TRUE(s.window->flags & 0x4000);
}

TEST(mode_bar, a_click_picks_the_mode_of_the_button_or_under_the_pointer) {
    mode_screens s;
    s.set_up("two-c");
    draw_mode_bar(s.frame.procedure, 0);
    int picked = 0;
    mouse_obj_id = int32_t(mode_screens::node("copy")->button_id);
    EXPECT_EQ(mode_pick(0, &picked), 0);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(mode_screens::current(), "copy");
    // By place: Entry covers window columns 2 to 6 of row 22; column 7 is the gap after it.
    mouse_obj_id = 0;
    mouse_row = 22;
    mouse_col = 6;
    mode_pick(0, &picked);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(mode_screens::current(), "entry");
    mouse_col = 7;
    mode_pick(0, &picked);
    EXPECT_EQ(picked, 0);
    EXPECT_EQ(mode_screens::current(), "entry");
    EXPECT_EQ(mode_by_flags(MF_CORRECT, 1), 0);
    EXPECT_EQ(mode_screens::current(), "correct");
    EXPECT_EQ(mode_by_flags(MF_FIND, 1), -1);
    mouse_row = mouse_col = 0;
}
