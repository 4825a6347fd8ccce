// The CONFIRM statement's one-line window: its preset answer, refused characters and the
// answers that end it.
#include <gtest/gtest.h>

#include "tests/screen_rt/screen_run.h"

TEST(confirm, the_one_line_window_takes_y_or_n_only) {
    engine_root root;
    expect_params_for_keys("screen_loop/sure.spl", {
        {"\"Ann\" Enter Enter", "yes\nAnn\n"},      // the preset Y
        {"\"Ann\" Enter \"n\"", "no\n\n"},           // not confirmed: the chain stops
        {"\"Ann\" Enter \"x\" Enter Enter \"y\" Enter", "yes\nAnn\n"},  // X refused, acknowledged
        {"\"Ann\" Enter Esc", "no\n\n"},             // escape is no
        {"\"Ann\" Enter F4", "yes\nAnn\n"},          // F4 (finish) counts as Y
    }, &root);
    scripted_run r = run_scripted(root, "screen_loop/sure.spl", "\"Ann\" Enter \"x\" Enter Enter \"y\" Enter");
    EXPECT_NE(r.transcript.find("'Enter 'Y' or 'N' only'"), std::string::npos) << r.transcript;
    expect_golden(r.transcript, "screen_loop/sure.golden");
}

TEST(confirm, a_batch_run_cannot_ask) {
    engine_root root;
    scripted_run r = expect_refused_in_batch(root, "screen_loop/ask.spl", "CONFIRM in batched program");
    EXPECT_EQ(r.params, "");
    // Interactively the box asks, and Yes confirms.
    r = run_scripted(root, "screen_loop/ask.spl", "\"y\"");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "yes\n");
}
