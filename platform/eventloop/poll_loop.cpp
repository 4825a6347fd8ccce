/*
 * Runs signal handlers, timer 0 and posted events on the thread that calls the loop, sleeping in
 * poll when there is nothing to do. A round of pump goes from run_idle through wait to dispatch,
 * which runs signal handlers first, then timer 0, then the queued events. The mutex guards the
 * event queue alone, which post may fill from other threads.
 */
#include "platform/eventloop/eventloop.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

poll_sources sources;

int64_t timer0_wait_ms() { return sources.timer0_wait_ms ? sources.timer0_wait_ms() : -1; }
bool timer0_due() { return sources.timer0_due && sources.timer0_due(); }
int sig_pipe_fd() { return sources.signal_fd ? sources.signal_fd() : -1; }
void sig_dispatch() {
    if (sources.signal_dispatch) sources.signal_dispatch();
}

}  // namespace

void poll_set_sources(const poll_sources& s) { sources = s; }
void poll_run_signals() { sig_dispatch(); }

poll_loop::poll_loop() {
    int wake[2];
    // Non-blocking ends let drain_wake_pipe stop at an empty pipe and post return at once on a
    // full one.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        wake_read_.reset(wake[0]);
        wake_write_.reset(wake[1]);
    }
    timer0_ = [] {
        if (sources.timer0_fire) sources.timer0_fire();
    };
}

poll_loop::~poll_loop() = default;

bool poll_loop::events_waiting() {
    std::lock_guard<std::mutex> lock(mu_);
    return !events_.empty();
}

bool poll_loop::pending() { return events_waiting() || timer0_wait_ms() == 0; }

void poll_loop::drain_wake_pipe() {
    char buf[64];
    if (!wake_read_) return;
    while (read(wake_read_.get(), buf, sizeof buf) > 0) {
    }
}

void poll_loop::post(std::function<void()> event) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        events_.push_back(std::move(event));
    }
    if (wake_write_) {
        char c = 1;
        ssize_t n = write(wake_write_.get(), &c, 1);
        (void)n;  // a full pipe already wakes the loop
    }
}

void poll_loop::quit(int code) {
    exit_code_ = code;
    quitting_ = true;
    // The empty event makes pending true, which ends idle processing and a blocked wait.
    post([] {});
}

void poll_loop::run_idle() {
    if (!idle_) return;
    for (long count = 0; !pending(); ++count)
        if (!idle_(count)) break;
}

void poll_loop::wait(int64_t max_ms) {
    if (pending()) return;
    int64_t t = timer0_wait_ms();
    // A negative t means no limit to poll. A stopped timer (-1) takes max_ms as it is; with 2000
    // ms to the timer and a max_ms of 500 the wait is 500.
    if (t < 0 || (max_ms >= 0 && max_ms < t)) t = max_ms;
    if (t > 1000000) t = 1000000;
    // Posted events and noted signals both wake the loop.
    pollfd p[2] = {{wake_read_.get(), POLLIN, 0}, {sig_pipe_fd(), POLLIN, 0}};
    int r;
    do {
        r = poll(p, 2, int(t));
    } while (r < 0 && errno == EINTR);
}

bool poll_loop::dispatch(bool take_timer0) {
    sig_dispatch();  // the program's signal handlers run here, outside the signal handler
    bool timer0_came = false;
    if (timer0_due()) {
        if (take_timer0)
            timer0_came = true;
        else if (timer0_)
            timer0_();
    }
    drain_wake_pipe();
    std::deque<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Swapping the queue out lets the events run unlocked, so an event may itself post; what
        // it posts waits for the next dispatch.
        now.swap(events_);
    }
    for (auto& e : now) e();
    return timer0_came;
}

int poll_loop::pump() {
    if (quitting_) return 0;
    run_idle();
    while (!quitting_ && !pending()) wait(-1);
    dispatch(false);
    return quitting_ ? 0 : 1;
}
