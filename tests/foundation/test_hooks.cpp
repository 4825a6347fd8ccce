#include "foundation/hooks.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <string>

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

// A program that installs no hooks, or leaves one out, never gets a quiet answer: the process
// ends with the internal error that names the missing hook.
TEST(HooksDeathTest, AMissingHookEndsWithTheInternalError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            program_hooks_install(program_hooks{});
            free_one_file();
        },
        ::testing::ExitedWithCode(255), "Internal error - no program hook for close_spare_file");
    EXPECT_EXIT(
        {
            program_hooks_install(program_hooks{});
            tidy_up(0);
        },
        ::testing::ExitedWithCode(255), "Internal error - no program hook for end_program");
    EXPECT_EXIT(
        {
            program_hooks partial = program_hooks_common([](int code) { std::_Exit(code); }, nullptr);
            program_hooks_install(partial);
            io_error("READ", nullptr, 107, 0);
        },
        ::testing::ExitedWithCode(255), "Internal error - no program hook for show_failure");
}

// The common hooks: each failure's text goes to the one place the program shows failures, then
// the program ends with its failure code; the division hook is optional.
namespace {
std::string shown;
int ended_with = 0;
struct ended {};
}  // namespace

TEST(Hooks, CommonHooksShowTheTextThenEndWithTheFailureCode) {
    program_hooks_install(program_hooks_common([](int code) {
        ended_with = code;
        throw ended{};
    }, [](const char* text) { shown = text; }, 1));
    struct {
        void (*fail)();
        const char* text;
    } cases[] = {
        {[] { io_error("OPEN (orders)", nullptr, 0x1FFFF, 0); }, "I/O error - OPEN (orders) (error=-1)"},
        {[] { fatal_error("Subscripting error - %s[%d]", "qty", 7); }, "Subscripting error - qty[7]"},
        {[] { fatal_msg("Internal error in %s", "find_leaf"); }, "Internal error in find_leaf"},
    };
    for (const auto& c : cases) {
        shown.clear();
        ended_with = 0;
        EXPECT_THROW(c.fail(), ended);
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(ended_with, 1);
    }
    EXPECT_EQ(free_one_file(), -1);
    zero_division();  // no handler: nothing happens
    install_test_hooks();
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
