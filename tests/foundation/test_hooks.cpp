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

#include "foundation/clock.h"

static uint64_t fake_now = 0;
static uint64_t fake_clock() { return fake_now; }

TEST(Clock, Timer0IsDueEveryIntervalOnTheFakeClock) {
    set_clock(fake_clock);
    fake_now = 1000;
    timer0_start(500);
    EXPECT_FALSE(timer0_due());
    EXPECT_EQ(timer0_wait_ms(), 500);
    fake_now = 1500;
    EXPECT_TRUE(timer0_due());
    EXPECT_FALSE(timer0_due());
    timer0_stop();
    fake_now = 5000;
    EXPECT_FALSE(timer0_due());
    EXPECT_EQ(timer0_wait_ms(), -1);
    set_clock(nullptr);
}
