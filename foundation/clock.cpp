#include "foundation/clock.h"

#include <ctime>

static uint64_t (*clock_fn)() = nullptr;
static uint32_t timer0_interval = 0;
static uint64_t timer0_next = 0;
static void (*timer0_callback)() = nullptr;

void timer0_set_callback(void (*callback)()) { timer0_callback = callback; }
bool timer0_has_callback() { return timer0_callback != nullptr; }
void timer0_fire() {
    if (timer0_callback) timer0_callback();
}

uint64_t tick_ms() {
    if (clock_fn) return clock_fn();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

void set_clock(uint64_t (*clock)()) { clock_fn = clock; }

void timer0_start(uint32_t interval_ms) {
    timer0_interval = interval_ms ? interval_ms : 1;
    timer0_next = tick_ms() + timer0_interval;
}

void timer0_stop() { timer0_interval = 0; }

bool timer0_running() { return timer0_interval != 0; }

bool timer0_due() {
    if (!timer0_interval) return false;
    uint64_t now = tick_ms();
    if (now < timer0_next) return false;
    timer0_next = now + timer0_interval;
    return true;
}

int64_t timer0_wait_ms() {
    if (!timer0_interval) return -1;
    uint64_t now = tick_ms();
    return now >= timer0_next ? 0 : int64_t(timer0_next - now);
}
