// The program's event loop: idle processing, posted events and timer 0 of the main frame.
// GUI programs run it over their toolkit's loop; batch programs and tests use poll_loop.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/fd/unique_fd.h"

class event_loop {
public:
    virtual ~event_loop() = default;
    // One round: idle processing while nothing waits, then (blocking until something
    // arrives) the waiting events one by one. Nonzero while running; 0 once quitting.
    virtual int pump() = 0;
    // Idle processing until an event arrives or the idle handler asks for no more.
    virtual void run_idle() = 0;
    // Dispatches what is waiting now, without idle processing and without blocking.
    // With take_timer0 a due timer 0 is not handed to its handler but reported (true).
    virtual bool dispatch(bool take_timer0) = 0;
    // Blocks for at most max_ms (negative: no limit) until an event waits or timer 0 is due.
    virtual void wait(int64_t max_ms) = 0;
    // True when an event is posted or timer 0 is due.
    virtual bool pending() = 0;
    // Queues an event; callable from any thread.
    virtual void post(std::function<void()> event) = 0;
    virtual void quit(int code) = 0;
    virtual bool quitting() const = 0;
    // Idle handler: called with a growing counter; returns true while it wants more calls.
    virtual void set_idle_handler(std::function<bool(long)> handler) = 0;
    // Handler of timer 0 (the main frame's timer message).
    virtual void set_timer0_handler(std::function<void()> handler) = 0;
};

// What a poll loop waits on besides its posted events: timer 0 of the run's clock and the
// self-pipe of noted signals. The program's run-time library provides them (poll_set_sources);
// until then a loop has no timer 0 and no signals. Every loop reads the sources at each call.
struct poll_sources {
    int64_t (*timer0_wait_ms)() = nullptr;  // ms until timer 0 is next due (0 now), -1 when stopped
    bool (*timer0_due)() = nullptr;         // true when due (the timer is then re-armed)
    void (*timer0_fire)() = nullptr;        // what a due timer 0 does when no handler is set
    int (*signal_fd)() = nullptr;           // readable while noted signals wait, or -1
    int (*signal_dispatch)() = nullptr;     // runs the handlers of the noted signals
};
void poll_set_sources(const poll_sources& sources);
// Runs the handlers of the noted signals now, as every dispatch does first (for a toolkit's own
// modal loop, inside which no dispatch of ours runs).
void poll_run_signals();

// Poll-based loop over the run's clock: posted events wake it through a pipe, noted signals
// through the signal pipe (their handlers run at each dispatch); timer 0 is due when the clock
// says so.
class poll_loop : public event_loop {
public:
    poll_loop();
    ~poll_loop() override;
    poll_loop(const poll_loop&) = delete;
    poll_loop& operator=(const poll_loop&) = delete;

    int pump() override;
    void run_idle() override;
    bool dispatch(bool take_timer0) override;
    void wait(int64_t max_ms) override;
    bool pending() override;
    void post(std::function<void()> event) override;
    void quit(int code) override;
    bool quitting() const override { return quitting_; }
    void set_idle_handler(std::function<bool(long)> handler) override { idle_ = std::move(handler); }
    void set_timer0_handler(std::function<void()> handler) override { timer0_ = std::move(handler); }

    int exit_code() const { return exit_code_; }

private:
    bool events_waiting();
    void drain_wake_pipe();

    std::mutex mu_;
    std::deque<std::function<void()>> events_;
    unique_fd wake_read_, wake_write_;  // the wake pipe: a posted event writes a byte
    bool quitting_ = false;
    int exit_code_ = 0;
    std::function<bool(long)> idle_;
    std::function<void()> timer0_;
};
