// Polling for what another process or thread is bound to bring about.
#pragma once

#include <chrono>
#include <thread>

// Polls until done() holds; false when it still does not after `seconds` (a bound, so that a
// failing peer never leaves a test waiting for ever).
template <class F> bool wait_until(F done, int seconds = 60, std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(step);
    }
    return true;
}
