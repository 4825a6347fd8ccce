// Least bodies until the real ones land: a one-shot alarm on timer 0.
#include "foundation/clock.h"
#include "foundation/services_pending.h"

static alarm_callback callback = nullptr;
static uint64_t deadline = 0;

static void expire() {
    timer0_stop();
    deadline = 0;
    timer0_callback = nullptr;
    if (callback) callback(0);
}

alarm_callback alarm_handler(alarm_callback cb) {
    alarm_callback old = callback;
    callback = cb;
    return old;
}

int alarm_seconds(int seconds) {
    int left = 0;
    if (deadline) {
        uint64_t now = tick_ms();
        left = deadline > now ? int((deadline - now + 999) / 1000) : 0;
    }
    timer0_stop();
    if (seconds > 0) {
        timer0_callback = expire;
        timer0_start(uint32_t(seconds) * 1000u);
        deadline = tick_ms() + uint64_t(seconds) * 1000u;
    } else {
        deadline = 0;
        timer0_callback = nullptr;
    }
    return left;
}
