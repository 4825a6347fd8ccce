// The end of an interrupt request.
#include "screen/input.h"

#include "foundation/alarm.h"
#include "screen/scrctl.h"
#include "screen/state.h"

int scr_clear_alarm(int) {
    alarm_fn old = alarm_handler(nullptr);
    if (old == scr_clear_alarm)
        alarm_seconds(0);
    else
        alarm_handler(old);
    if (interrupt_state < 0) {
        interrupt_state = 0;
        scr_quiet = 0;
        scr_resume(1);
    }
    return 0;
}
