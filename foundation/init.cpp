/*
 * Connects timer 0 and the signal pipe to the poll loop: foundation_init fills one poll_sources
 * and hands it over whole.
 */
#include "foundation/init.h"

#include "foundation/clock.h"
#include "foundation/signals.h"
#include "platform/eventloop/eventloop.h"

namespace {

void fire_timer0() { timer0_fire(); }

}  // namespace

void foundation_init() {
    poll_sources s;
    s.timer0_wait_ms = timer0_wait_ms;
    s.timer0_due = timer0_due;
    s.timer0_fire = fire_timer0;
    s.signal_fd = sig_pipe_fd;
    s.signal_dispatch = sig_dispatch;
    poll_set_sources(s);
}
