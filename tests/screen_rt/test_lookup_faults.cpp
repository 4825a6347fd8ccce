// Look-up lists and the screens around them, run by the real tvxcompile and tvxrun on the
// recording back end under key scripts.
#include <gtest/gtest.h>

#include <string>

#include "tests/screen_rt/screen_run.h"

// The list copies the chosen town's number into the procedure's own field; the list opens on
// its last row, so Up Up chooses the first town.
TEST(lookup_faults, a_list_copies_into_a_local_field_of_the_procedure) {
    struct {
        const char* keys;
        const char* params;
    } cases[] = {
        {"code -5 Up Up Enter Enter", "1\n"},
        {"code -5 Up Enter Enter", "2\n"},
        {"code -5 Esc \"7\" Enter", "7\n"},  // Escape copies nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        engine_root root;
        scripted_run r = run_scripted(root, "lookups/local_field.spl", c.keys);
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params, c.params) << r.transcript;
    }
}

