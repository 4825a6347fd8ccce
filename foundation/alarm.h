// The one-shot alarm in seconds (input time-out, abort confirmation), on the main frame's
// timer 0 (foundation/clock.h): while it is armed, its expiry routine is timer 0's routine
// (timer0_set_callback).
#pragma once

using alarm_fn = int (*)(int);

// Installs the routine an expiring alarm calls with 0; returns the previous one.
alarm_fn alarm_handler(alarm_fn callback);

// Cancels any armed alarm and, with seconds > 0, arms a new one. Returns the whole seconds
// that were left of the previous alarm (rounded up; 0 when none was armed).
int alarm_seconds(int seconds);

// The expiry: stops timer 0, disarms, and returns the callback's result (0 without one).
int alarm_expired();
