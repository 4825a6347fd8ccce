// The key script format: what each item puts into the key queue, waits, and the refusals.
#include "foundation/clock.h"
#include "input_fixture.h"
#include "screen/grid_lists.h"
#include "screen/keys.h"
#include "tests/support/cases.h"
#include "tests/support/key_ring.h"

using key_script = input_test;

TEST_F(key_script, items_become_the_keys_a_user_would_press) {
    struct {
        const char* script;
        std::vector<int> codes;  // queued in type-ahead (no wait running)
    } cases[] = {
        {"\"ab\" Enter", {'a', 'b', 13}},
        {"Esc BackTab Shift+Tab Tab", {-1, -25, -25, 9}},
        {"up DOWN Left right PgUp PgDn End", {-7, -8, -10, -9, -2, -4, -3}},
        {"F4 code -26 code 65", {-3, -26, 65}},
        {"\"a\\\"b\\\\\"", {'a', '"', 'b', '\\'}},
        {"# a comment\n  \"x\"   # after an item\n\n", {'x'}},
        {"Insert Delete Shift+Delete Home", {3, 4, 5, -1}},
        {"", {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        play(c.script);
        while (gui.script_left()) app_pump();
        EXPECT_EQ(drain_key_ring(), c.codes);
    }
}

TEST_F(key_script, a_wait_moves_the_clock_on) {
    uint64_t before = tick_ms();
    play("wait 90 code 1");
    while (gui.script_left()) app_pump();
    EXPECT_GE(tick_ms() - before, 90000u);
    EXPECT_EQ(calls_with("wait"), std::vector<std::string>{"wait 90"});
}

// A mouse item queues its code with the row and column the program then reads.
TEST_F(key_script, a_mouse_item_sets_the_mouse_registers) {
    play("mouse -23 5 42");
    while (gui.script_left()) app_pump();
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-23});
    EXPECT_EQ(mouse_row, 5);
    EXPECT_EQ(mouse_col, 42);
}

TEST_F(key_script, faults_name_their_line_and_add_nothing) {
    // The fault a script gives; none adds a key to play.
    auto fault = [&](const char* script) {
        std::string error;
        EXPECT_FALSE(key_script_parse(script, gui, &error));
        EXPECT_EQ(gui.script_left(), 0u);
        return error;
    };
    expect_results<const char*, std::string>(fault, {
        {"Enter Ent", "line 1: unknown key 'Ent'"},
        {"\"open", "line 1: text not closed"},
        {"Enter\n\nwait x", "line 3: wait needs a number: 'x'"},
        {"wait -5", "line 1: wait needs a number: '-5'"},
        {"F25", "line 1: unknown key 'F25'"},
        {"code", "line 1: code needs a number: ''"},
        {"sort Total", "line 1: sort needs a column heading in quotes"},
        {"Enter\nfilter \"Status\" ~ \"N\"", "line 2: unknown comparison '~'"},
        {"filter \"Status\" = N", "line 1: filter needs its values in quotes"},
        {"filter \"Status\"", "line 1: unknown comparison ''"},
        {"mouse -20 3", "line 1: mouse needs a code, a row and a column: ''"},
    });
}

namespace {

// A window with a data grid of two columns headed "Order" and "Status".
struct grid_on_window {
    scr_object* grid;
    scr_object* order;
    scr_object* status;
    explicit grid_on_window(scr_window* w) {
        grid = sobj_create_c(SK_GRID, w, 4, 0, 6, 40, 2, 0, 0, 0, 0);
        sobj_set_text(grid, "", 0);
        order = sobj_create_i(SK_GRID_COLUMN, w, 41, 0, 1, 8, 0, 1);
        order->owner_id = 4;
        sobj_set_text(order, "Order ", 0);
        status = sobj_create_i(SK_GRID_COLUMN, w, 42, 0, 1, 6, 0, 10);
        status->owner_id = 4;
        sobj_set_text(status, "Status", 0);
    }
};

}  // namespace

// The column menu's commands from a script: the request the program reads and its key, as the
// menu of the column with that heading leaves them.
TEST_F(key_script, a_column_command_leaves_the_request_and_key_of_the_column_menu) {
    grid_on_window g(w);
    play("sort \"Status\" descending sort \"Order\" ascending sort \"Order\"");
    std::vector<std::pair<int32_t, int>> sorts;
    while (gui.script_left()) {
        app_pump();
        if (key_ring_read != key_ring_write) {
            EXPECT_EQ(drain_key_ring(), std::vector<int>{KEY_GRID_SORT});
            EXPECT_EQ(grid_sort_columns.ids[1], 0);
            sorts.push_back({grid_sort_columns.ids[0], grid_sort_columns.descending[0]});
        }
    }
    EXPECT_EQ(sorts, (std::vector<std::pair<int32_t, int>>{{42, 1}, {41, 0}, {41, 0}}));

    // The comparison and values of the one filter rule a script's filter command asks for.
    using rule_asked = std::pair<int, std::string>;
    auto asked = [&](const char* script) {
        play(script);
        while (gui.script_left()) app_pump();
        EXPECT_EQ(drain_key_ring(), std::vector<int>{KEY_GRID_FILTER});
        EXPECT_EQ(grid_filter_list.used, 1);
        if (grid_filter_list.used != 1) return rule_asked(-1, "(no rule)");
        const grid_rule& rule = grid_filter_list.entries[0];
        EXPECT_EQ(rule.column_id, std::string(script).find("Order") != std::string::npos ? 41 : 42);
        EXPECT_EQ(rule.kind, 0);
        EXPECT_EQ(grid_filter_list.highlight_mode, 0);
        uint16_t length = 0;
        const char* value = grid_rule_value(rule, &length);
        return rule_asked(rule.op, std::string(value, length));
    };
    expect_results<const char*, rule_asked>(asked, {
        {"filter \"Status\" = \"N\"", {1, "N"}},
        {"filter \"Status\" != \"N\"", {0x11, "N"}},
        {"filter \"Order\" between \"2,4\"", {5, "2,4"}},
        {"filter \"Order\" >= \"3\"", {0x12, "3"}},
        {"filter \"Order\" !in \"1,2\"", {0x14, "1,2"}},
        {"filter \"Status\" CONTAINS \"x\"", {7, "x"}},
        {"filter \"Status\" none", {0, ""}},
    });
    grid_requests_reset();
}

TEST_F(key_script, a_column_command_on_a_heading_no_grid_shows_does_nothing_but_beep) {
    grid_requests_reset();
    grid_on_window g(w);
    sobj_delete(g.status);
    play("sort \"Status\" filter \"Name\" = \"x\"");
    while (gui.script_left()) app_pump();
    EXPECT_EQ(drain_key_ring(), std::vector<int>{});
    EXPECT_EQ(gui.beeps, 2);
    EXPECT_EQ(calls_with("no grid column"), (std::vector<std::string>{"no grid column 'Status'", "no grid column 'Name'"}));
    EXPECT_EQ(grid_sort_columns.ids[0], 0);
}

// When the program waits again after a column command, the rows the grid then shows are logged,
// left to right, the empty rows left out.
TEST_F(key_script, the_grid_rows_are_logged_when_the_program_waits_after_a_column_command) {
    grid_on_window g(w);
    sobj_modify_i(g.order, 0, 0, 1, -1, "  7");
    sobj_modify_i(g.status, 0, 0, 1, -1, "N");
    sobj_modify_i(g.order, 0, 0, 3, -1, "  2");
    play("sort \"Order\" Enter");
    while (gui.script_left()) app_pump();
    EXPECT_EQ(calls_with("grid row"), (std::vector<std::string>{"grid row 1: 7 | N", "grid row 3: 2 | "}));
    EXPECT_EQ(calls_with("sort"), std::vector<std::string>{"sort 'Order' ascending"});
    grid_requests_reset();
}
