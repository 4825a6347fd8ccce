// The key queue, the translation of virtual keys and the key dispatcher.
#include "foundation/clock.h"
#include "foundation/alarm.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen_fixture.h"
#include "tests/support/key_ring.h"
#include "tests/support/support.h"

using keys = screen_test;

namespace {
uint64_t fake_now = 1000;
uint64_t fake_clock() { return fake_now; }
}  // namespace

TEST_F(keys, ring_holds_99_and_beeps_on_the_100th) {
    for (int i = 0; i < 99; ++i) EXPECT_EQ(key_push(65 + i % 26, 0), 1);
    EXPECT_EQ(gui.beeps, 0);
    EXPECT_EQ(key_push(90, 0), 0);
    EXPECT_EQ(gui.beeps, 1);
    EXPECT_EQ(key_append_raw(-7), 0);  // the macro player meets the same full ring
    EXPECT_EQ(gui.beeps, 2);
    auto v = drain_key_ring();
    ASSERT_EQ(v.size(), 99u);
    EXPECT_EQ(v.front(), 65);
    EXPECT_EQ(v.back(), 65 + 98 % 26);
}

TEST_F(keys, push_filters_during_a_wait_and_in_type_ahead) {
    struct {
        uint32_t mode;
        int code;
        bool shift, repeat;
        int want;  // queued code, or 999 for refused
        bool beep;
    } cases[] = {
        {26, 'a', false, false, 999, true},    // edit wait without character bit: refused
        {26, 9, false, false, 9, false},
        {26, 9, true, false, KEY_BACKTAB, false},
        {26, 13, false, false, 0, false},
        {26, 10, false, false, 0, false},
        {26, 27, false, false, -1, false},
        {26, 8, false, false, 999, true},      // Backspace needs the character bit
        {12, 'a', false, false, 'a', false},
        {12, 8, false, false, 8, false},
        {12, 4, false, false, 999, true},      // editing codes are refused during a wait
        {12, 1, false, false, 999, true},
        {0, 'a', false, true, 999, false},     // type-ahead: auto-repeat dropped silently
        {0, 'a', false, false, 'a', false},
        {0, 9, true, false, KEY_BACKTAB, false},
        {0, 27, false, false, -1, false},
        {0, 4, false, false, 4, false},
    };
    for (auto& c : cases) {
        input_mode = c.mode;
        gui.shift_down = c.shift;
        int beeps = gui.beeps;
        int r = key_push(c.code, c.repeat);
        auto v = drain_key_ring();
        if (c.want == 999) {
            EXPECT_EQ(r, 0) << c.mode << "/" << c.code;
            EXPECT_TRUE(v.empty());
        } else {
            EXPECT_EQ(r, 1) << c.mode << "/" << c.code;
            EXPECT_EQ(v, std::vector<int>{c.want}) << c.mode << "/" << c.code;
        }
        EXPECT_EQ(gui.beeps - beeps, c.beep ? 1 : 0) << c.mode << "/" << c.code;
    }
    gui.shift_down = false;
}

TEST_F(keys, virtual_keys_by_field_kind) {
    struct {
        int vk, kind;
        bool shift;
        int taken;
        std::vector<int> queued;
    } cases[] = {
        {VK_HOME, 0, false, 1, {-1}},
        {VK_CANCEL, 0, false, 1, {-1}},
        {VK_NEXT, 0, false, 1, {KEY_PAGEDOWN}},
        {VK_NEXT, 3, false, 0, {}},       // multi-line field: left to the control
        {VK_DOWN, 3, false, 0, {}},
        {VK_DOWN, 1, false, 0, {KEY_DOWN}},  // single-line: queued and passed on
        {VK_UP, 0, false, 1, {KEY_UP}},
        {VK_END, 1, false, 0, {}},
        {vk_f(4), 1, false, 1, {KEY_END}},
        {VK_LEFT, 2, true, 0, {}},
        {VK_LEFT, 2, false, 1, {KEY_LEFT}},
        {VK_RIGHT, 0, false, 1, {KEY_RIGHT}},
        {VK_DELETE, 0, true, 1, {KEY_SHIFT_DELETE}},
        {VK_DELETE, 1, false, 0, {}},
        {VK_INSERT, 0, false, 1, {KEY_INSERT}},
        {VK_CLEAR, 0, false, 1, {KEY_CLEAR}},
        {VK_FINAL, 0, false, 1, {KEY_VK18}},
        {'A', 0, false, 0, {}},           // letters and digits arrive as characters
        {'7', 0, false, 0, {}},
    };
    for (auto& c : cases) {
        gui.shift_down = c.shift;
        EXPECT_EQ(key_fkey(c.vk, c.kind, 0), c.taken) << c.vk << "/" << c.kind;
        EXPECT_EQ(drain_key_ring(), c.queued) << c.vk << "/" << c.kind;
    }
    gui.shift_down = false;
}

// The kind an edited field gives the translation: its own Left and Right first, then its rows.
TEST_F(keys, field_kind_of_the_edited_object) {
    struct {
        uint32_t flags;
        uint8_t rows;
        int kind;
    } cases[] = {
        {0, 1, 1},
        {0, 2, 3},
        {SO_OWN_KEYS, 1, 2},
        {SO_OWN_KEYS, 4, 2},
        {SO_OWN_HELP | SO_REVIEW_ROW, 1, 1},  // the neighbouring bits change nothing
    };
    EXPECT_EQ(sobj_key_kind(nullptr), 0);
    for (auto& c : cases) {
        scr_object o{};
        o.flags = c.flags, o.height_c = c.rows;
        EXPECT_EQ(sobj_key_kind(&o), c.kind) << std::hex << c.flags << "/" << int(c.rows);
    }
}

TEST_F(keys, function_key_mask_passes_keys_to_the_program) {
    scr_window* w = win_create(nullptr, 0, 5, 20, 0, 0);
    win_set_title(w, "W");
    gui_set_input_window(w, 0);
    w->fkey_mask = 1u << 2;  // F3
    EXPECT_EQ(key_fkey(vk_f(3), 0, 0), 1);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{int16_t(0x8003)});
    gui.shift_down = true;  // Shift-F3 is still the hot key: the command swallows it
    EXPECT_EQ(key_fkey(vk_f(3), 0, 0), 0);
    gui.shift_down = false;
    EXPECT_TRUE(drain_key_ring().empty());  // the command ran and swallowed the key
    EXPECT_EQ(key_fkey(vk_f(4), 0, 0), 1);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{KEY_END});
}

TEST_F(keys, get_through_the_pump_with_scripted_keys) {
    gui.script_char('x');
    gui.script_char(9, true);
    gui.script_vkey(VK_HOME);
    gui.script_char(13);
    input_mode = 12;
    EXPECT_EQ(key_get(), 'x');
    EXPECT_EQ(key_get(), KEY_BACKTAB);
    EXPECT_EQ(key_get(), -1);
    EXPECT_EQ(key_get(), 0);
    EXPECT_TRUE(key_state & KS_ENDING);
    EXPECT_EQ(key_get(), -1);  // script used up: the application quits
    input_mode = 0;
}

TEST_F(keys, raw_return_and_tab_for_an_edit_control) {
    input_mode = IM_EDIT;
    key_append_raw(13);
    key_append_raw(9);
    EXPECT_EQ(key_get(), 13);
    EXPECT_TRUE(key_state & KS_RAW);
    EXPECT_EQ(key_get(), 9);
    input_mode = 0;
    key_append_raw(13);
    EXPECT_EQ(key_get(), 0);
}

TEST_F(keys, a_wait_overtaken_returns_28_and_leaves_the_key) {
    // A nested wait that ran inside the pump, then an explicit interrupt.
    loop.post([] {
        key_append_raw('b');
        ++key_wait_count;
    });
    EXPECT_EQ(key_get(), KEY_INTERRUPTED);
    loop.post([] { key_interrupt(); });
    key_ring_read = key_ring_write;
    EXPECT_EQ(key_get(), KEY_INTERRUPTED);
    key_append_raw('c');
    EXPECT_EQ(key_get(), 'c');
}

TEST_F(keys, alarm_during_an_empty_wait_returns_minus_1_with_eintr) {
    set_clock(fake_clock);
    alarm_interrupts_waits = 1;
    timer0_start(1000);
    loop.post([] { fake_now += 1000; });
    errno = 0;
    EXPECT_EQ(key_get(), -1);
    EXPECT_EQ(errno, EINTR);
    timer0_stop();
    alarm_interrupts_waits = 0;
    set_clock(nullptr);
}

TEST_F(keys, dispatcher_passes_plain_codes) {
    for (int code : {65, -7, -1, -4, -25, -46, 0x8003})
        EXPECT_EQ(key_command(code), code);
}

TEST_F(keys, dispatcher_runs_commands_and_swallows_them) {
    struct {
        int code;
        int screen_hook_record::*counter;
    } cases[] = {
        {KEY_STATUS, &screen_hook_record::session},
        {KEY_CUSTOMISE, &screen_hook_record::customise},
        {KEY_PRINT, &screen_hook_record::spooler},
        {KEY_QUICK_LINKS, &screen_hook_record::quick_links},
        {KEY_HELP, &screen_hook_record::help},
        {KEY_HELP_SHIFT, &screen_hook_record::help_key},
        {KEY_HELP_CTRL, &screen_hook_record::help_alt},
    };
    for (auto& c : cases) {
        reset_screen_hooks();
        EXPECT_EQ(key_command(c.code), 0) << c.code;
        EXPECT_EQ(screen_hooks_seen.*c.counter, 1) << c.code;
    }
    EXPECT_EQ(key_command(KEY_QUICK_LINKS_ADMIN), 0);
    EXPECT_EQ(screen_hooks_seen.quick_links_mode, 1);
}

TEST_F(keys, help_gives_the_key_back_and_guards_itself) {
    screen_hooks_seen.help_result = -1;  // the screen handles help itself
    EXPECT_EQ(key_command(KEY_HELP), KEY_HELP);
    EXPECT_EQ(key_command(KEY_HELP_CTRL), KEY_HELP_SHIFT);  // counts as -5
    screen_hooks_seen.help_result = 0;
    int nested = 99;
    screen_hooks_seen.in_command = [&] { nested = key_command(KEY_HELP); };
    EXPECT_EQ(key_command(KEY_HELP), 0);
    EXPECT_EQ(nested, 0);  // while the help window is open: beep, swallowed
    EXPECT_EQ(gui.beeps, 1);
    EXPECT_EQ(screen_hooks_seen.help, 2);
    EXPECT_EQ(screen_hooks_seen.help_alt, 1);
}

TEST_F(keys, own_field_help_returns_5) {
    field_own_help = 1;
    EXPECT_EQ(key_command(KEY_HELP_SHIFT), KEY_HELP_SHIFT);
    EXPECT_EQ(key_command(KEY_HELP_CTRL), KEY_HELP_SHIFT);
    EXPECT_EQ(screen_hooks_seen.help_key + screen_hooks_seen.help_alt, 0);
    EXPECT_EQ(key_command(KEY_HELP), 0);  // F1 still opens the help window
    EXPECT_EQ(screen_hooks_seen.help, 1);
}

TEST_F(keys, guarded_commands_beep_when_pressed_again) {
    int nested = 99;
    screen_hooks_seen.in_command = [&] { nested = key_command(KEY_STATUS); };
    EXPECT_EQ(key_command(KEY_STATUS), 0);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(gui.beeps, 1);
    EXPECT_EQ(screen_hooks_seen.session, 1);
}

TEST_F(keys, held_command_key_runs_once) {
    gui.script_vkey(vk_f(5));
    gui.script_vkey(vk_f(5), false, false, 0, true);
    gui.script_vkey(vk_f(5), false, false, 0, true);
    while (gui.script_left()) app_pump();
    EXPECT_EQ(screen_hooks_seen.spooler, 1);
}

TEST_F(keys, exitall_interrupts_for_ten_seconds) {
    set_clock(fake_clock);
    // F8 in type-ahead: the dispatcher starts the abandon sequence and -1 is queued.
    EXPECT_EQ(key_fkey(vk_f(8), 0, 0), 1);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-1});
    EXPECT_EQ(interrupt_state, -1);
    EXPECT_EQ(scr_quiet, 1);
    EXPECT_TRUE(timer0_running());
    // Ten seconds later the alarm ends the interrupt.
    fake_now += 10000;
    loop.dispatch(false);
    EXPECT_EQ(interrupt_state, 0);
    EXPECT_EQ(scr_quiet, 0);
    EXPECT_FALSE(timer0_running());
    // Pushed as a code, EXITALL goes through the dispatcher as well.
    EXPECT_EQ(key_push(KEY_EXITALL, 0), 1);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-1});
    alarm_seconds(0);
    set_clock(nullptr);
}

TEST_F(keys, a_handled_command_gives_the_wait_its_full_time_out_again) {
    input_timeout_countdown = -600 * 60;  // 600 minutes: more than 16 bits of seconds
    EXPECT_EQ(key_command(KEY_STATUS), 0);
    EXPECT_EQ(input_timeout_countdown, -36000);
    EXPECT_EQ(key_command(KEY_UP), KEY_UP);  // not a command: the time-out stays stopped
    EXPECT_EQ(input_timeout_countdown, 0);
}

// A command key whose command the program did not install ends in the internal error.
TEST_F(keys, a_command_key_without_its_command_is_an_internal_error) {
    key_commands_install(key_commands{});
    try {
        key_command(KEY_CUSTOMISE);
        ADD_FAILURE() << "the key was answered";
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(e.message, "Internal error - no key command for customise");
    }
    install_test_key_commands();
    EXPECT_EQ(key_command(KEY_CUSTOMISE), 0);
}
