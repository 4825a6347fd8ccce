// The run's millisecond clock and the main frame's timer 0.
// Tests replace the clock so that alarms and timed waits fire without real waiting.
#pragma once

#include <cstdint>

// Milliseconds from an arbitrary start (monotonic), or the test clock's value.
uint64_t tick_ms();

// Replaces the clock; null restores the real monotonic clock.
void set_clock(uint64_t (*clock)());

// Timer 0: once started it is due every `interval_ms` until it is stopped (a window timer).
void timer0_start(uint32_t interval_ms);
void timer0_stop();
bool timer0_running();

// The routine the main frame's timer-0 handler calls (null = none): set by the alarm.
void timer0_set_callback(void (*callback)());
bool timer0_has_callback();
// The timer-0 handler's work: runs the routine when one is set.
void timer0_fire();

// Called by the event loop at each pump: when timer 0 is due it is re-armed for its next
// interval and true is returned (the loop then runs the timer-0 handler).
bool timer0_due();

// Milliseconds until timer 0 is next due (0 when due now), or -1 when it is not running;
// the event loop uses it as its poll time-out.
int64_t timer0_wait_ms();
