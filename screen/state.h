// Shared state of the screen library: run mode, interrupt and input state that the screen
// model, the messages, the key queue and the input waits all consult.
#pragma once

#include <cstdint>

extern int batch_mode;  // batch run (option -b): no window is ever shown
extern int scr_quiet;       // no beep and no batch output (interrupt, or batch output failed)

// 0 normal; -1 an interrupt was requested (EXITALL); 1 the input time-out expired.
extern int16_t interrupt_state;
// When non-zero, a status message still pending after an input stays.
extern int16_t status_keep;
// Set by the engine's alarm set-up: timer 0 then also interrupts the current key wait.
extern int16_t alarm_interrupts_waits;
// Input time-out countdown in seconds (negative: from the TVXTIMEOUT setting). 32 bits, so
// that a setting of more than 546 minutes times 60 seconds does not wrap.
extern int32_t input_timeout_countdown;
// Help text that the next input shows, and the one being shown now.
extern const char* help_pending;
extern const char* help_shown;
// Set by field entry while the edited field has a help routine of its own.
extern int field_own_help;
// Set while the hot-key prompt waits for one key: the look-up key (F2) is the prompt's own.
extern int16_t single_key_flag;
