// The key wait and the input time-out of the screen library until field input and key waits
// are built: the wait refuses in batch mode and during an interrupt, and no time-out is armed.
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "screen/state.h"

int win_get_key(scr_window* window, int id) {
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
