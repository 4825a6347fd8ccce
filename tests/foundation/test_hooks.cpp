#include "foundation/hooks.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

TEST(Hooks, FatalPathsThrowWithExitCode) {
    reset_hooks();
    try {
        fatal_msg("Internal error in %s", "find_leaf");
        FAIL() << "fatal_msg returned";
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(e.code, -1);
        EXPECT_EQ(e.message, "Internal error in find_leaf");
    }
    EXPECT_THROW(io_error("OPEN (lookup)", nullptr, 111, 0), tidy_up_exit);
    EXPECT_EQ(hooks_seen.io_operation, "OPEN (lookup)");
    EXPECT_EQ(hooks_seen.io_status, 111);
}
