// Field input and key waits over scripted keys: results, the texts left in the buffers and on
// the recorded screen, the input time-out, the EXITALL interrupt and the refusals.
#include "foundation/alarm.h"
#include "foundation/clock.h"
#include "input_fixture.h"
#include "screen/gui.h"
#include "screen/keys.h"
#include "screen/runtime.h"
#include "screen/scrctl.h"
#include "tests/support/support.h"

#include <cstring>

using field_input = input_test;

TEST_F(field_input, typed_texts_and_ending_keys) {
    struct {
        const char* start;
        int length;
        const char* script;
        bool cancel;  // the window allows cancelling (flag 0x2000)
        int want;
        const char* buffer;  // what the caller's buffer holds afterwards
        const char* shown;   // what the entry field shows
    } cases[] = {
        {"", 10, "\"abc\" Enter", false, 3, "abc", "abc"},
        {"old", 10, "\"x\" Enter", false, 1, "x", "x"},          // the shown text is selected
        {"ab", 10, "Right \"c\" Enter", false, 3, "abc", "abc"},  // a caret move keeps it
        {"abcd", 10, "End Backspace Enter", false, 3, "abc", "abc"},
        {"abc", 10, "Left Left Delete Enter", false, 2, "ac", "ac"},
        {"", 3, "\"abcdef\" Enter", false, 3, "abc", "abc"},   // the length bounds the typing
        {"", 10, "Enter", false, 0, "", ""},
        {"keep", 10, "\"zz\" Esc", false, -1, "keep", "keep"},  // escape leaves the buffer alone
        {"keep", 10, "F4", false, -4, "keep", "keep"},          // END is an accept
        {"keep", 10, "F4", true, -3, "keep", "keep"},           // unless the window may cancel
        {"", 10, "\"q\" Down", false, 1, "q", "q"},        // Down takes what was typed
        {"", 10, "\"q\" PgDn", false, 1, "q", "q"},
        {"keep", 10, "\"q\" Up", false, -7, "keep", "keep"},  // Up puts the start back
        {"", 10, "Up", false, -7, "", ""},
        {"", 10, "BackTab", false, -25, "", ""},
        {"", 10, "\"t\" Tab", false, 1, "t", "t"},
        {"", 10, "PgUp", false, -2, "", ""},
        {"", 10, "Home", false, -1, "", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        w->flags = c.cancel ? (w->flags | SW_CANCEL) : (w->flags & ~SW_CANCEL);
        char buffer[64];
        std::strcpy(buffer, c.start);
        play(c.script);
        EXPECT_EQ(win_input(w, 0, 3, 5, buffer, c.length), c.want);
        EXPECT_STREQ(buffer, c.buffer);
        scr_object* field = sobj_find(w, SK_ENTRY, 0, 3, 5);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(gui.objects[field].text, c.shown);
        EXPECT_TRUE(gui.objects[field].activated);
        EXPECT_EQ(gui.script_left(), 0u);
        EXPECT_EQ(w->cursor_row, 3);  // the position is the window's cursor now
        EXPECT_EQ(w->cursor_col, 5);
        sobj_delete(field);
    }
}

TEST_F(field_input, a_mandatory_input_asks_again) {
    char buffer[16] = "";
    play("Enter {ack} Enter {ack} \"z\" Enter");
    EXPECT_EQ(win_input_ex(w, 0, 1, 1, buffer, 10, IN_MANDATORY, 1, 10), 1);
    EXPECT_STREQ(buffer, "z");
    EXPECT_EQ(gui.boxes, (std::vector<std::string>{"Data mandatory", "Data mandatory"}));
}

TEST_F(field_input, shown_text_is_not_set_again_and_read_back_on_request) {
    char buffer[16] = "";
    scr_object* field = sobj_create_i(SK_ENTRY, w, 0, 0, 1, 10, 1, 1);
    sobj_set_text(field, "ready", 0);
    play("Right Enter");
    // The control holds "ready" while the buffer is empty: entry starts from what the control
    // shows, so Enter alone changes nothing and, without 0x8, gives nothing.
    EXPECT_EQ(win_input_ex(w, 0, 1, 1, buffer, 10, IN_SHOWN, 1, 10), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(gui.objects[field].text, "ready");
    play("Right Enter");
    EXPECT_EQ(win_input_ex(w, 0, 1, 1, buffer, 10, IN_SHOWN | IN_READ_BACK, 1, 10), 5);
    EXPECT_STREQ(buffer, "ready");
    EXPECT_EQ(gui.objects[field].text, "ready");
}

TEST_F(field_input, several_lines_edit_the_callers_buffer) {
    char buffer[32] = "one";
    play("End \" two\" Enter");
    EXPECT_EQ(win_input_ex(w, 0, 4, 2, buffer, 30, 0, 3, 20), 7);
    EXPECT_STREQ(buffer, "one two");
    scr_object* field = sobj_find(w, SK_ENTRY, 0, 4, 2);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->height_c, 3);
    // In a field of several lines the arrows stay with the control.
    play("Up Down \"!\" Enter");
    EXPECT_EQ(win_input_ex(w, 0, 4, 2, buffer, 30, IN_NO_SELECT, 3, 20), 8);
    EXPECT_STREQ(buffer, "one two!");
}

TEST_F(field_input, accepted_events_answer_before_the_field_is_shown) {
    struct {
        uint16_t raised;
        int16_t key;
        bool cancel;
        int want;
    } cases[] = {
        {EV_ACCEPT, 0, false, -4},  {EV_ACCEPT2, 0, true, -3}, {EV_MOUSE | EV_BUTTON, 0, false, -20},
        {EV_BUTTON | EV_DOWN, 0, false, -26}, {EV_DOWN | EV_UP, 0, false, -8}, {EV_UP, 0, false, -7},
        {EV_LEFT | EV_RIGHT, 0, false, -10},  {EV_RIGHT, 0, false, -9},         {EV_BACKTAB, 0, false, -25},
        {EV_KEY, 65, false, 65},              {EV_KEY, 0, false, -1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.want);
        w->flags = c.cancel ? (w->flags | SW_CANCEL) : (w->flags & ~SW_CANCEL);
        events_accepted = 0x3FF;
        events_raised = c.raised;
        event_key = c.key;
        char buffer[8] = "";
        size_t shows = calls_with("sobj_show").size();
        EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), c.want);
        EXPECT_EQ(calls_with("sobj_show").size(), shows);  // no field was shown
        EXPECT_EQ(events_accepted, 0);
        EXPECT_EQ(events_raised, 0);
        EXPECT_EQ(event_key, 0);
    }
    // A raised event the screen does not accept is forgotten, and the input runs.
    events_accepted = EV_BUTTON;
    events_raised = EV_MOUSE;
    char buffer[8] = "";
    play("\"k\" Enter");
    EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), 1);
    EXPECT_EQ(events_raised, 0);
}

TEST_F(field_input, pending_help_goes_to_the_field_or_the_status_line) {
    char buffer[8] = "";
    help_pending = "Type the customer's name";
    play("Enter");
    win_input(w, 0, 2, 2, buffer, 5);
    scr_object* field = sobj_find(w, SK_ENTRY, 0, 2, 2);
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->help, "Type the customer's name");
    EXPECT_EQ(help_pending, nullptr);
    help_pending = "Press a key";
    play("\"a\"");
    EXPECT_EQ(win_get_key(w, 0), 'a');
    EXPECT_EQ(gui.status, "Press a key");
    EXPECT_STREQ(help_shown, "Press a key");
    // With a status message pending the help stays away, and the message is cleared after.
    status_show("Record saved");
    help_pending = "Not now";
    play("\"b\"");
    EXPECT_EQ(win_get_key(w, 0), 'b');
    EXPECT_EQ(help_shown, nullptr);
    EXPECT_EQ(gui.status, "");
    EXPECT_EQ(status_pending, 0);
    // The keep flag keeps it.
    status_show("Kept");
    status_keep = 1;
    play("\"c\"");
    EXPECT_EQ(win_get_key(w, 0), 'c');
    EXPECT_EQ(gui.status, "Kept");
}

TEST_F(field_input, key_waits_return_keys_and_buttons) {
    play("\"x\"");
    EXPECT_EQ(win_activate(w), 'x');
    EXPECT_EQ(input_mode, 0u);
    play("F4");
    EXPECT_EQ(win_get_key(w, 0), -4);
    w->flags |= SW_CANCEL;
    play("F4");
    EXPECT_EQ(win_get_key(w, 0), -3);
    play("code -26");
    EXPECT_EQ(win_get_key(w, 0), -26);
    // Check box entry: every key comes back, the blank too (the box does not turn itself over:
    // its caller sets it).
    scr_object* box = sobj_create_i(SK_CHECK, w, 7, 0, 1, 10, 5, 1);
    sobj_set_text(box, "Active", 0);
    play("\" \" \"y\" Enter");
    EXPECT_EQ(win_press_button(w, 7, SK_CHECK), ' ');
    EXPECT_EQ(win_press_button(w, 7, SK_CHECK), 'y');
    EXPECT_EQ(win_press_button(w, 7, SK_CHECK), 0);
    EXPECT_FALSE(box->flags & 0x800);
    EXPECT_EQ(win_press_button(w, 8, SK_CHECK), -1);  // no such box
    EXPECT_EQ(win_press_button(w, 7, 0), -1);         // 0 means a radio button
}

TEST_F(field_input, grid_cells_and_existing_fields) {
    scr_object* column = sobj_create_i(SK_GRID_COLUMN, w, 3, 0, 5, 12, 2, 1);
    sobj_set_text(column, nullptr, 0);
    char cell[32] = "north";
    play("\"south\" Enter");
    EXPECT_EQ(sobj_input(column, 0, 2, cell, 20), 5);
    EXPECT_STREQ(cell, "south");
    EXPECT_EQ((gui.cells[{column, 2}]), "south");
    // An existing entry field: at most 199 characters are edited.
    scr_object* field = sobj_create_i(SK_ENTRY, w, 0, 0, 1, 30, 8, 1);
    sobj_set_text(field, "", 0);
    std::string long_text(250, 'y');
    play("\"" + long_text + "\" Enter");
    char buffer[300] = "";
    EXPECT_EQ(sobj_edit(field, buffer, 250), 199);
    EXPECT_EQ(std::string(buffer), std::string(199, 'y'));
}

TEST_F(field_input, refused_inputs_end_the_program_at_the_51st) {
    batch_mode = 1;
    char buffer[8] = "";
    scr_object* box = sobj_create_i(SK_CHECK, w, 7, 0, 1, 10, 5, 1);
    // Every kind of wait counts.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), -1);
        EXPECT_EQ(win_get_key(w, 0), -1);
        EXPECT_EQ(win_activate(w), -1);
        EXPECT_EQ(sobj_edit(box, buffer, 5), -1);
        EXPECT_EQ(win_press_button(w, 7, SK_CHECK), -1);
    }
    EXPECT_EQ(refused_inputs, 50);
    try {
        win_get_key(w, 0);
        FAIL() << "the 51st refused input must end the program";
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(e.code, -1);
    }
    EXPECT_EQ(refused_inputs, 0);
}

TEST_F(field_input, time_out_after_the_set_minutes_then_the_end) {
    struct {
        int minutes;
    } cases[] = {{1}, {600}, {2000}, {100000}};  // 600 and more do not fit 16 bits of seconds
    for (auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        interrupt_state = 0;
        input_reset_state();
        input_timeout_minutes = c.minutes;
        char buffer[8] = "";
        int64_t seconds = int64_t(c.minutes) * 60;
        // One second short of the time-out a key still reaches the field.
        play("wait " + std::to_string(seconds - 1) + " \"a\" wait 1");
        EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), KEY_TIMEOUT);
        EXPECT_EQ(calls_with("edit").back(), "edit kind=1 row=1 col=1 key=-21 'a'");
        EXPECT_EQ(interrupt_state, 1);
        // Every later input is refused.
        EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), -1);
        EXPECT_EQ(refused_inputs, 1);
        // Ten seconds later the program ends with 0.
        key_script_wait_seconds(9);
        loop.dispatch(false);
        key_script_wait_seconds(1);
        try {
            loop.dispatch(false);
            FAIL() << "the time-out must end the program";
        } catch (const tidy_up_exit& e) {
            EXPECT_EQ(e.code, 0);
        }
    }
}

TEST_F(field_input, an_accepts_own_time_out_leaves_the_program_running) {
    char buffer[8] = "";
    input_timeout_countdown = 5;
    play("wait 5 \"z\" Enter");
    EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), KEY_TIMEOUT);
    EXPECT_EQ(interrupt_state, 0);
    EXPECT_FALSE(timer0_running());  // its 10-second follow-up is cancelled again
    EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), 1);
    EXPECT_STREQ(buffer, "z");
}

TEST_F(field_input, time_out_gives_the_displaced_alarm_back) {
    static int fired;
    fired = 0;
    alarm_handler([](int) { return ++fired; });
    alarm_seconds(1000);
    input_timeout_minutes = 1;
    char buffer[8] = "";
    play("wait 30 \"k\" Enter");
    EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), 1);
    // The other alarm starts again with the seconds it had left when the input began.
    key_script_wait_seconds(999);
    loop.dispatch(false);
    EXPECT_EQ(fired, 0);
    key_script_wait_seconds(1);
    loop.dispatch(false);
    EXPECT_EQ(fired, 1);
}

TEST_F(field_input, a_command_key_restarts_the_time_out_in_full) {
    input_timeout_minutes = 1;
    char buffer[8] = "";
    // 50 seconds, the information key, 50 more: within the minute of the restarted time-out.
    play("wait 50 F9 wait 50 \"a\" Enter");
    EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), 1);
    EXPECT_EQ(screen_hooks_seen.session, 1);
    EXPECT_EQ(interrupt_state, 0);
}

TEST_F(field_input, exitall_unwinds_every_wait_for_ten_seconds) {
    char buffer[8] = "";
    play("\"ab\" F8");
    EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), -1);
    EXPECT_EQ(interrupt_state, -1);
    EXPECT_EQ(scr_quiet, 1);
    // While the interrupt lasts every wait gives -1 at once, without counting.
    play("\"c\" Enter");
    for (int i = 0; i < 60; ++i) EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), -1);
    EXPECT_EQ(win_get_key(w, 0), -1);
    EXPECT_EQ(win_wait_ok(w), -1);
    EXPECT_EQ(refused_inputs, 0);
    msg_printf("Leaving");  // a message is a status line meanwhile
    EXPECT_TRUE(gui.boxes.empty());
    // Ten seconds later the interrupt is over and the scripted keys reach the field.
    key_script_wait_seconds(10);
    loop.dispatch(false);
    EXPECT_EQ(interrupt_state, 0);
    EXPECT_EQ(scr_quiet, 0);
    EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), 1);
    EXPECT_STREQ(buffer, "c");
}

TEST_F(field_input, exitall_ends_early_when_a_window_is_titled) {
    char buffer[8] = "";
    play("F8");
    EXPECT_EQ(win_get_key(w, 0), -1);
    EXPECT_EQ(interrupt_state, -1);
    win_set_title(w, "Next screen");
    EXPECT_EQ(interrupt_state, 0);
    EXPECT_FALSE(timer0_running());
    play("\"d\" Enter");
    EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), 1);
}

TEST_F(field_input, a_dialogue_run_by_a_command_key_takes_its_own_keys) {
    int nested = 99;
    screen_hooks_seen.in_command = [&] { nested = win_get_key(w, 0); };
    char buffer[8] = "";
    play("\"a\" F9 \"q\" \"b\" Enter");
    EXPECT_EQ(win_input(w, 0, 1, 1, buffer, 5), 2);
    EXPECT_EQ(nested, 'q');
    EXPECT_STREQ(buffer, "ab");
}
