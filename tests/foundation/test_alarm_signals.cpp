#include "foundation/alarm.h"
#include "foundation/clock.h"
#include "foundation/file_hooks.h"
#include "foundation/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

uint64_t now_ms = 0;
uint64_t fake_clock() { return now_ms; }

std::vector<int> fired;
int on_alarm(int arg) {
    fired.push_back(arg);
    return 42;
}

// One pump of the event loop: timer 0 first, then the signals noted meanwhile.
void pump() {
    if (timer0_due()) timer0_fire();
    sig_dispatch();
}

struct fake_clock_fixture : ::testing::Test {
    void SetUp() override {
        set_clock(fake_clock);
        now_ms = 100000;
        fired.clear();
        alarm_handler(on_alarm);
    }
    void TearDown() override {
        alarm_seconds(0);
        alarm_handler(nullptr);
        set_clock(nullptr);
    }
};

std::vector<int> handled;
void on_signal(int sig) { handled.push_back(sig); }

}  // namespace

TEST_F(fake_clock_fixture, SecondsLeftOfThePreviousAlarm) {
    EXPECT_EQ(alarm_seconds(5), 0);  // none armed
    EXPECT_TRUE(timer0_running());
    EXPECT_TRUE(timer0_has_callback());
    EXPECT_EQ(alarm_seconds(10), 5);
    now_ms += 3000;
    EXPECT_EQ(alarm_seconds(0), 7);
    EXPECT_FALSE(timer0_running());
    EXPECT_FALSE(timer0_has_callback());
    EXPECT_EQ(alarm_seconds(0), 0);
    alarm_seconds(4);
    now_ms += 2500;
    EXPECT_EQ(alarm_seconds(-1), 2);  // rounded up
    EXPECT_EQ(alarm_seconds(0), 0);
}

TEST_F(fake_clock_fixture, FiresOnceOnTheFakeClock) {
    alarm_seconds(2);
    now_ms += 1999;
    pump();
    EXPECT_TRUE(fired.empty());
    now_ms += 1;
    pump();
    ASSERT_EQ(fired, std::vector<int>{0});
    EXPECT_FALSE(timer0_running());
    EXPECT_FALSE(timer0_has_callback());
    now_ms += 10000;
    pump();
    EXPECT_EQ(fired.size(), 1u);  // one-shot
    EXPECT_EQ(alarm_seconds(0), 0);
}

TEST_F(fake_clock_fixture, ExpiryResultAndHandlerSwap) {
    alarm_seconds(1);
    EXPECT_EQ(alarm_expired(), 42);
    EXPECT_EQ(alarm_handler(nullptr), on_alarm);
    alarm_seconds(1);
    EXPECT_EQ(alarm_expired(), 0);
    EXPECT_EQ(alarm_handler(on_alarm), nullptr);
}

TEST(Signals, HoldDefersARealInterruptUntilRelease) {
    handled.clear();
    ASSERT_EQ(sig_catch(SIGINT, on_signal), 0);

    // Outside a section the interrupt is handled at the next safe point.
    raise(SIGINT);
    pollfd p{sig_pipe_fd(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 1);  // the event loop wakes on the self-pipe
    EXPECT_TRUE(handled.empty());  // the real handler only noted it
    EXPECT_EQ(sig_dispatch(), 1);
    EXPECT_EQ(handled, std::vector<int>{SIGINT});

    handled.clear();
    sig_hold();
    EXPECT_FALSE(sig_ready());
    raise(SIGINT);
    pump();  // a pump inside the section records it
    EXPECT_TRUE(handled.empty());
    sig_hold();  // an inner hold changes nothing
    pump();
    EXPECT_TRUE(handled.empty());
    sig_release();
    EXPECT_EQ(handled, std::vector<int>{SIGINT});
    EXPECT_TRUE(sig_ready());
    EXPECT_FALSE(sig_held());

    // Noted but not yet dispatched when the section ends: handled by sig_release.
    handled.clear();
    sig_hold();
    raise(SIGINT);
    sig_release();
    EXPECT_EQ(handled, std::vector<int>{SIGINT});
    sig_catch(SIGINT, nullptr);
}

// A section with nothing to handle ends as one with a signal ends: not held and deliverable,
// even when the flag was cleared before it (as while a child command runs); a signal noted
// outside any section is handled at the next section's end.
TEST(Signals, AQuietSectionEndsAsOneWithASignal) {
    handled.clear();
    sig_clear_ready();
    sig_hold();
    EXPECT_TRUE(sig_held());
    EXPECT_FALSE(sig_ready());
    sig_release();
    EXPECT_FALSE(sig_held());
    EXPECT_TRUE(sig_ready());
    EXPECT_TRUE(handled.empty());

    ASSERT_EQ(sig_catch(SIGINT, on_signal), 0);
    raise(SIGINT);
    EXPECT_TRUE(handled.empty());
    sig_hold();
    sig_release();
    EXPECT_EQ(handled, std::vector<int>{SIGINT});
    EXPECT_TRUE(sig_ready());
    handled.clear();
    sig_hold();
    sig_release();
    EXPECT_TRUE(handled.empty());
    sig_catch(SIGINT, nullptr);
}

TEST(Signals, SecondSignalAndFaultsAreHandledAtOnce) {
    handled.clear();
    sig_hold();
    sig_deliver(SIGINT, on_signal);
    EXPECT_TRUE(handled.empty());
    sig_deliver(SIGTERM, on_signal);  // a second signal ends the section
    EXPECT_EQ(handled, (std::vector<int>{SIGINT, SIGTERM}));
    EXPECT_FALSE(sig_held());

    handled.clear();
    sig_hold();
    sig_deliver(SIGSEGV, on_signal);
    EXPECT_EQ(handled, std::vector<int>{SIGSEGV});
    EXPECT_FALSE(sig_held());
    sig_release();
    EXPECT_EQ(handled.size(), 1u);

    sig_clear_ready();
    EXPECT_FALSE(sig_ready());
    sig_set_ready();
    EXPECT_TRUE(sig_ready());
}

// Every way a section ends leaves nothing deferred: the next section, entered afresh or within
// one still held, handles only what arrives in it, and each signal once.
TEST(Signals, NothingDeferredOutlivesItsSection) {
    const auto ends = {+[] { sig_release(); }, +[] { sig_deliver(SIGTERM, on_signal); },
                       +[] { sig_deliver(SIGSEGV, on_signal); }};
    for (auto end : ends) {
        handled.clear();
        sig_hold();
        sig_deliver(SIGINT, on_signal);  // deferred to the section's end
        sig_hold();                      // an inner hold keeps it
        EXPECT_TRUE(handled.empty());
        end();
        EXPECT_FALSE(sig_held());
        ASSERT_FALSE(handled.empty());
        EXPECT_EQ(handled[0], SIGINT);
        size_t seen = handled.size();
        sig_hold();
        EXPECT_TRUE(sig_held());
        EXPECT_FALSE(sig_ready());
        sig_release();
        EXPECT_EQ(handled.size(), seen);  // the earlier signal is not handled again
        sig_hold();
        sig_hold();
        sig_deliver(SIGUSR1, on_signal);
        sig_release();
        EXPECT_EQ(handled.size(), seen + 1);
        EXPECT_EQ(handled.back(), SIGUSR1);
        EXPECT_TRUE(sig_ready());
    }
}

namespace {
void say_interrupt(int) { (void)!write(2, "interrupt handled\n", 18); }
void say_fault(int) { (void)!write(2, "fault handled\n", 14); }
}  // namespace

// A fault inside a protected section ends the section as sig_release does: the interrupt
// deferred in it is handled before the fault, not dropped.
TEST(Signals, FaultInASectionHandlesTheDeferredSignalFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            sig_catch(SIGINT, say_interrupt);
            sig_catch(SIGSEGV, say_fault);
            sig_hold();
            raise(SIGINT);
            sig_dispatch();  // deferred: the section is still open
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "interrupt handled\nfault handled\n");
}

TEST(FileHooks, ShippedHooksDoNothing) {
    char rec[4] = {};
    EXPECT_EQ(file_hook_opened(3, "audit.log", 'T') + file_hook_closed(3, 'T') + file_hook_created(3, "f") +
                  file_hook_written(3, 0, 4, rec) + file_hook_removed("f") + file_hook_rewritten(3, 8, 4, rec),
              0);
}

TEST_F(fake_clock_fixture, AnAlarmLongerThanTheTimerFiresOnTime) {
    // 60 days: more milliseconds than the 32 bits of timer 0 hold.
    const uint64_t seconds = 60ull * 24 * 3600;
    alarm_seconds(int(seconds));
    const uint64_t start = now_ms;
    for (int i = 0; i < 4 && fired.empty(); ++i) {
        now_ms = start + uint64_t(UINT32_MAX) * (i + 1) / 2;  // every half of the timer's range
        if (now_ms >= start + seconds * 1000) break;
        pump();
    }
    EXPECT_TRUE(fired.empty());
    now_ms = start + seconds * 1000 - 1;
    pump();
    EXPECT_TRUE(fired.empty());
    now_ms = start + seconds * 1000;
    pump();
    EXPECT_EQ(fired, std::vector<int>{0});
}
