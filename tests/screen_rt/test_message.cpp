// MESSAGE and ACKNOWLEDGE run by tvxrun on scripted keys: the joined message line in a box or on
// the status line, one acknowledgement window for a run of statements, its twenty answers.
#include <gtest/gtest.h>

#include <string>

#include "tests/screen_rt/screen_run.h"

using transcript_text::count_of;

TEST(message, three_acknowledges_make_one_window_and_the_program_goes_on) {
    engine_root root;
    scripted_run r = run_scripted(root, "message/ack.spl", "\"n\" Enter \"y\" Enter");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "after\n") << r.transcript;
    EXPECT_EQ(count_of(r.transcript, "win_show 'Acknowledge Window'"), 1) << r.transcript;
    // Lines on rows 2 to 4, the prompt on the window's row 9 - 3: nine rows.
    expect_in_transcript(r.transcript, {"row=2 col=2 'First line", "row=3 col=2 'Amount:   12.50", "row=4 col=2 'Third line",
                                        "row=6 col=9 'Enter Y to acknowledge:'"});
    expect_golden(r.transcript, "message/ack.golden");
}

TEST(message, twenty_wrong_answers_close_the_window) {
    engine_root root;
    std::string keys;
    for (int i = 0; i < 20; ++i) keys += "\"n\" Enter ";
    // The next input goes to the field after the statement.
    keys += "\"Zoe\" Enter";
    scripted_run r = run_scripted(root, "message/ack_many.spl", keys);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "after\nZoe\n") << r.transcript;
    EXPECT_EQ(count_of(r.transcript, "key=0 'n'"), 20) << r.transcript;
    // A prompt of its own is placed by its own length, (40 + 4 - 11 - 2) / 2, on row 7 - 3.
    EXPECT_NE(r.transcript.find("col=15 'Type Y now:'"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("edit kind=1 row=4 col=27 key=0 'n'"), std::string::npos) << r.transcript;
}

TEST(message, acknowledge_in_batch_mode_shows_nothing_and_goes_on) {
    engine_root root;
    scripted_run r = run_scripted(root, "message/ack.spl", "", "-b ");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "after\n");
    EXPECT_EQ(r.output.find("acknowledge"), std::string::npos) << r.output;
}

TEST(message, items_are_joined_without_separators) {
    engine_root root;
    scripted_run r = run_scripted(root, "message/messages.spl", "Enter Enter");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "done\n");
    // A box; NO-BELL on the status line with a picture given at run time; a division by zero
    // inside an item does not stop the program.
    EXPECT_NE(r.transcript.find("'Total:   12.50 due'"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("status 'Quiet   12.5'"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("'Ratio "), std::string::npos) << r.transcript;
}
