// The ordered field-list screen on a loaded query: the insertion marker decides where the next
// field goes, choosing a chosen field removes it, ORDER BY asks the direction.
#include "qd_fixture.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "tests/support/cases.h"

namespace {

class order_list : public qd_test {
protected:
    void load(const std::string& text) {
        ASSERT_EQ(enq_load_text(qd.q, text, "o.enq", test_dictionary(), qd.diag), 1);
        scr_open();
    }
    static std::string names(const field_ref* r) {
        std::string s;
        for (; r; r = r->next) s += r->field->name + ((r->field->flags & SF_DESCENDING) ? "-" : "") + " ";
        return s;
    }
};

const char* const abc = "select\n\tt.a\n\tt.b\n\tt.c\nfrom\n\tt\n";

TEST_F(order_list, TheMarkerPlacesTheNextField) {
    // The group-by list the keys choose; the screen takes every key.
    auto chosen = [&](const char* keys) {
        load(abc);
        play(keys);
        display_order_screen(0x01);
        EXPECT_EQ(gui.script_left(), 0u);
        return names(qd.q.group_by);
    };
    expect_results<const char*, std::string>(chosen, {
        {"Left Enter Down Enter Right Up Up Left Down Enter Esc", "c a b "},
        {"Left Enter Down Enter Up Enter Esc", "b "},   // a chosen again: removed
        {"Esc", ""},
        {"Left Down Down Enter Up Up Enter Esc", "c a "},
    });
}

TEST_F(order_list, OrderByAsksTheDirection) {
    load(abc);
    play("Left Enter Down Enter Down Enter Enter Esc");  // a: Descend (Down Enter); b: Ascend
    display_order_screen(0x02);
    EXPECT_EQ(names(qd.q.order_by), "a- b ") << log();
    EXPECT_TRUE(logged("'D '"));
    std::string text = enq_write_text(qd.q);
    EXPECT_NE(text.find("descending"), std::string::npos) << text;
}

TEST_F(order_list, TheListIsShownAgainWithTheFieldsChosen) {
    load("select\n\tt.a\n\tt.b\nfrom\n\tt\norder by b\n");
    play("Esc");
    display_order_screen(0x02);
    EXPECT_EQ(names(qd.q.order_by), "b ");
    EXPECT_TRUE(logged("row=5 col=1 ' '")) << log();  // a not chosen
    EXPECT_TRUE(logged("row=6 col=1 '*'"));             // b chosen
    EXPECT_TRUE(logged("'<New Field>"));
}

TEST_F(order_list, ListMovesStopAtTheEnds) {
    list_pane p;
    p.rows = 3;
    EXPECT_EQ(list_line_up(p), 0);
    EXPECT_EQ(gui.status, "At start");
    EXPECT_EQ(list_page_down(p, 7), 1);
    EXPECT_EQ(p.top, 3);
    EXPECT_EQ(p.current, 3);
    EXPECT_EQ(list_page_down(p, 7), 1);
    EXPECT_EQ(p.top, 6);
    EXPECT_EQ(list_page_down(p, 7), 0);
    EXPECT_EQ(gui.status, "At end");
    EXPECT_EQ(list_page_up(p), 1);
    EXPECT_EQ(p.top, 3);
    EXPECT_EQ(list_line_down(p, 0), 0);
    mouse_row = 2;
    mouse_col = 1;
    EXPECT_EQ(list_hit_test(p, 7, 10), 1);
    EXPECT_EQ(p.current, 5);
}

TEST_F(order_list, TheMoveKeysStepThePane) {
    // Seven entries, three rows: each key from the place before, what it answers and where it leaves the pane.
    struct {
        int key, answer, top, current;
    } cases[] = {
        {KEY_DOWN, 1, 0, 1},   {KEY_PAGEDOWN, 1, 3, 3}, {KEY_DOWN, 1, 3, 4}, {KEY_PAGEDOWN, 1, 6, 6},
        {KEY_PAGEDOWN, 0, 6, 6}, {KEY_DOWN, 0, 6, 6},   {KEY_UP, 1, 5, 5},   {KEY_PAGEUP, 1, 2, 2},
        {KEY_PAGEUP, 1, 0, 0}, {KEY_UP, 0, 0, 0},       {KEY_LEFT, -1, 0, 0}, {KEY_END, -1, 0, 0},
    };
    list_pane p;
    p.rows = 3;
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(list_key_move(p, c.key, 7), c.answer);
        EXPECT_EQ(p.top, c.top);
        EXPECT_EQ(p.current, c.current);
    }
}

}  // namespace
