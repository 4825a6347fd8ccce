// REFRESH run by tvxrun on scripted keys: a field shows the value the program gave it after its
// entry, and the screen's prompts are shown again.
#include "tests/screen_rt/screen_run.h"

#include <gtest/gtest.h>

TEST(refresh, a_field_and_the_prompts_are_shown_again) {
    engine_root root;
    scripted_run r = run_scripted(root, "display/refresh.spl", "\"21\" Enter");
    EXPECT_EQ(r.status, 0) << r.output << r.transcript;
    EXPECT_EQ(r.params, "42\n");
    size_t typed = r.transcript.find("edit kind=1 row=1 col=9 key=0 '21'");
    ASSERT_NE(typed, std::string::npos) << r.transcript;
    // After the entry the field shows the doubled value.
    EXPECT_NE(r.transcript.find("'   42'", typed), std::string::npos) << r.transcript;
    // The prompt is shown again by REFRESH PROMPTS.
    EXPECT_NE(r.transcript.find("'Amount'", typed), std::string::npos) << r.transcript;
}
