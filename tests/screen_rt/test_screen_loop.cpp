// A PROCEDURE's statements with ACCEPT and CONFIRM, run by tvxrun on scripted keys: the fields
// entered in order, the messages of refused values, RE-ENTER, the confirmation and escape.
#include <gtest/gtest.h>

#include "tests/screen_rt/screen_run.h"

namespace {

const char* order_keys =
    "Enter Enter\n"                                  // empty: mandatory; the box acknowledged
    "\"Ann\" Enter\n"
    "\"1.234\" Enter Enter\n"                        // three decimals for two: refused
    "Backspace Backspace Backspace Backspace Backspace \"12.5\" Enter\n"
    "\"500\" Enter\n"                                // above 100: entered again
    "code -20 Enter\n"                               // leaving it by a click is refused
    "\"7\" Enter\n";

}  // namespace

TEST(screen_loop, a_procedure_enters_its_fields_and_confirms) {
    engine_root root;
    scripted_run r = run_scripted(root, "screen_loop/order.spl", std::string(order_keys) + "\"y\"");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "Ann\n12.5\n7\nyes\n");
    expect_in_transcript(r.transcript, {"'Field is mandatory'", "'Maximum decimal places is: 2'", "'Re-entry of field is mandatory'",
                                        "'Confirm?                            '"});
    expect_golden(r.transcript, "screen_loop/order.golden");
}

TEST(screen_loop, not_confirmed_stops_the_chain_and_escape_leaves_it) {
    engine_root root;
    expect_params_for_keys("screen_loop/order.spl", {
        // No: the NOT-CONFIRMED block runs and the statements after the CONFIRM do not.
        {"\"Ann\" Enter \"1\" Enter \"2\" Enter \"n\"", "\n0\n0\n\n"},
        // Escape in the first field ends the procedure before anything is set.
        {"Esc", "\n0\n0\n\n"},
        // Cancel goes back to the last field; its value is kept when entered again empty.
        {"\"Bo\" Enter \"3\" Enter \"4\" Enter Esc Enter \"y\"", "Bo\n3\n4\nyes\n"},
    }, &root);
}

TEST(screen_loop, a_procedure_in_batch_mode_cannot_accept) {
    engine_root root;
    scripted_run r = expect_refused_in_batch(root, "screen_loop/order.spl", "ACCEPT in batched program");
    EXPECT_EQ(r.params, "");
}

TEST(screen_loop, a_run_time_error_waits_for_the_users_acknowledgement) {
    engine_root root;
    scripted_run r = run_scripted(root, "screen_loop/broken.spl", "\"x\" Enter \"y\" Enter");
    EXPECT_EQ(r.status, 255) << r.output;
    EXPECT_NE(r.transcript.find("'Enter Y to acknowledge:'"), std::string::npos) << r.transcript;
    // The first answer is not Y: the field is asked again, and Y ends the wait.
    EXPECT_NE(r.transcript.find("key=0 'x'"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("key=0 'y'"), std::string::npos) << r.transcript;
    EXPECT_LT(r.transcript.find("key=0 'x'"), r.transcript.find("key=0 'y'"));
}

// A procedure runs under the entry mode of its list: an ACCEPT in a loop's body is entered,
// not only shown.
TEST(screen_loop, an_accept_in_a_loop_is_entered_on_every_pass) {
    engine_root root;
    scripted_run r = run_scripted(root, "screen_loop/repeat.spl", "\"Zed\" Enter \"Amy\" Enter");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "Zed\nAmy\n2\n") << r.transcript;
}

TEST(screen_loop, a_field_that_times_out_runs_its_on_error_block) {
    engine_root root;
    expect_params_for_keys("screen_loop/timeout.spl", {
        {"wait 31", "\nY\n"},               // no key within the 30 seconds
        {"wait 29 \"Bo\" Enter", "Bo\nN\n"},  // a key in time
    }, &root);
}
