#include "screen/wait.h"

#include "foundation/clock.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"

int gui_wait_seconds(int seconds) {
    event_loop& loop = app_loop();
    loop.run_idle();
    if (seconds <= 0) return 0;
    timer0_start(uint32_t(seconds) * 1000u);
    while (!loop.quitting()) {
        if (loop.dispatch(true)) break;  // the timer message itself is not dispatched
        loop.wait(timer0_wait_ms());
    }
    timer0_stop();
    return 0;
}

void gui_idle() {
    event_loop& loop = app_loop();
    loop.run_idle();
    loop.dispatch(false);
    if (loop.quitting()) app_exit_instance();
}
