// Least bodies until the real ones land with the field input and key waits.
#include "foundation/alarm.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"

int win_get_key(scr_window* window, int id) {
    // Refused before the timer or the status line is touched.
    if (batch_mode || interrupt_state != 0) return -1;
    input_timer_start();
    int key = gui_get_key(window, id);
    if (status_pending != 0 && !status_keep) status_clear();
    input_timer_stop();
    if (key == -3 && !(window->flags & SW_CANCEL)) key = -4;
    return key;
}

void input_timer_start() {}

void input_timer_stop() {
    input_timeout_countdown = 0;
    if (interrupt_state == 0) alarm_interrupts_waits = 0;
}

int scr_clear_alarm(int) {
    // The current handler is learnt by displacing it, so another routine's alarm has to be put
    // back afterwards.
    alarm_fn old = alarm_handler(nullptr);
    if (old == scr_clear_alarm)
        alarm_seconds(0);
    else
        alarm_handler(old);
    // A negative state, as KEY_EXITALL sets it, is ended here; a positive one stays, and input
    // remains refused.
    if (interrupt_state < 0) {
        interrupt_state = 0;
        scr_quiet = 0;
        scr_resume(1);
    }
    return 0;
}
