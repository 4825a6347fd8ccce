// The key script format: what each item puts into the key queue, waits, and the refusals.
#include "foundation/clock.h"
#include "input_fixture.h"

using key_script = input_test;

namespace {
std::vector<int> ring_codes() {
    std::vector<int> v;
    while (key_ring_read != key_ring_write) {
        v.push_back(key_ring[key_ring_read]);
        key_ring_read = (key_ring_read + 1) % KEY_RING_SLOTS;
    }
    return v;
}
}  // namespace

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
        EXPECT_EQ(ring_codes(), c.codes);
    }
}

TEST_F(key_script, a_wait_moves_the_clock_on) {
    uint64_t before = tick_ms();
    play("wait 90 code 1");
    while (gui.script_left()) app_pump();
    EXPECT_GE(tick_ms() - before, 90000u);
    EXPECT_EQ(calls_with("wait"), std::vector<std::string>{"wait 90"});
}

TEST_F(key_script, faults_name_their_line_and_add_nothing) {
    struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"Enter Ent", "line 1: unknown key 'Ent'"},
        {"\"open", "line 1: text not closed"},
        {"Enter\n\nwait x", "line 3: wait needs a number: 'x'"},
        {"wait -5", "line 1: wait needs a number: '-5'"},
        {"F25", "line 1: unknown key 'F25'"},
        {"code", "line 1: code needs a number: ''"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(key_script_parse(c.script, gui, &error)) << c.script;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(gui.script_left(), 0u);
    }
}
