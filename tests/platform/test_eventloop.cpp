// The poll loop: posted events, idle processing, timer 0 on the run's clock, quitting.
#include "foundation/clock.h"
#include "platform/eventloop/eventloop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
uint64_t fake_now = 100;
uint64_t fake_clock() { return fake_now; }
}  // namespace

TEST(poll_loop, events_posted_from_another_thread_wake_the_pump) {
    poll_loop loop;
    std::atomic<int> ran{0};
    std::thread t([&] { loop.post([&] { ran = 1; }); });
    EXPECT_EQ(loop.pump(), 1);  // blocks until the event arrives
    t.join();
    EXPECT_EQ(ran, 1);
}

TEST(poll_loop, idle_runs_with_a_growing_counter_until_an_event_waits) {
    poll_loop loop;
    std::vector<long> counts;
    loop.set_idle_handler([&](long n) {
        counts.push_back(n);
        if (n == 2) loop.post([] {});
        return true;
    });
    loop.run_idle();
    EXPECT_EQ(counts, (std::vector<long>{0, 1, 2}));
    EXPECT_TRUE(loop.pending());
    loop.dispatch(false);
    EXPECT_FALSE(loop.pending());
}

TEST(poll_loop, timer0_on_the_fake_clock) {
    set_clock(fake_clock);
    poll_loop loop;
    int fired = 0;
    loop.set_timer0_handler([&] { ++fired; });
    timer0_start(500);
    EXPECT_FALSE(loop.pending());
    loop.post([] { fake_now += 500; });
    EXPECT_EQ(loop.pump(), 1);  // runs the event; the timer is not due yet at that check
    EXPECT_TRUE(loop.pending());
    EXPECT_EQ(loop.pump(), 1);
    EXPECT_EQ(fired, 1);
    fake_now += 500;
    EXPECT_TRUE(loop.dispatch(true));  // taken, not handed to the handler
    EXPECT_EQ(fired, 1);
    timer0_stop();
    set_clock(nullptr);
}

TEST(poll_loop, quitting) {
    poll_loop loop;
    loop.quit(3);
    EXPECT_TRUE(loop.quitting());
    EXPECT_EQ(loop.pump(), 0);
    EXPECT_EQ(loop.exit_code(), 3);
}
