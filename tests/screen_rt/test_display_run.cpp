// The real compiler and engine put a screen up on the recording back end, driven by a key
// script: the objects shown are compared with a golden transcript.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/engine/engine_run.h"

namespace {

// The lines of the transcript that show, edit or change objects.
std::string object_lines(const std::string& log) {
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("sobj_show", 0) == 0 || line.rfind("sobj_modify", 0) == 0 || line.rfind("edit ", 0) == 0)
            out += line + "\n";
    return out;
}

}  // namespace

// A division by zero inside a displayed value is no run-time error: the value is the left
// operand.
TEST(display_run, a_screen_shows_prompts_fields_and_items_on_scripted_keys) {
    engine_root root;
    ASSERT_EQ(root.compile_test_program("display/summary.spl"), 0);
    // Enter starts the Entry mode; Esc leaves the next entry, then the mode bar.
    std::string recorded;
    run_result r = root.run_on_keys("Enter \"Jones\" Enter Esc Esc", "summary", &recorded);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(object_lines(recorded), read_file(std::string(TVX_TEST_DATA) + "/display/summary.golden"));
    EXPECT_EQ(root.error_log(), "");
}
