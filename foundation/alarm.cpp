#include "foundation/alarm.h"

#include "foundation/clock.h"

#include <cstdint>

static alarm_fn callback = nullptr;
static uint64_t deadline = 0;  // 0 = no alarm

// Timer 0 holds at most 2^32 - 1 ms: a longer alarm waits again for the rest of its time.
static void on_timer0() {
    uint64_t now = tick_ms();
    if (deadline && now < deadline) {
        uint64_t ms = deadline - now;
        timer0_start(ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms));
        return;
    }
    alarm_expired();
}

alarm_fn alarm_handler(alarm_fn cb) {
    alarm_fn old = callback;
    callback = cb;
    return old;
}

int alarm_seconds(int seconds) {
    int left = 0;
    uint64_t now = tick_ms();
    if (deadline) {
        int64_t ms = static_cast<int64_t>(deadline - now);
        left = ms > 0 ? static_cast<int>((ms + 999) / 1000) : 0;
    }
    timer0_stop();
    if (seconds > 0) {
        timer0_set_callback(on_timer0);
        // Milliseconds in 64 bits; an alarm of more than 49 days is timed in pieces.
        uint64_t ms = static_cast<uint64_t>(seconds) * 1000u;
        timer0_start(ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms));
        deadline = now + static_cast<uint64_t>(seconds) * 1000u;
        if (!deadline) deadline = 1;
    } else {
        deadline = 0;
        timer0_set_callback(nullptr);
    }
    return left;
}

int alarm_expired() {
    timer0_stop();
    deadline = 0;
    timer0_set_callback(nullptr);
    if (callback) return callback(0);
    return 0;
}
