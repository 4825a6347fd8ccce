/*
 * Defines the library's shared flags, all starting at zero or null: interactive, uninterrupted, no
 * help waiting.
 */
#include "screen/state.h"

int batch_mode = 0;
int scr_quiet = 0;
int16_t interrupt_state = 0;
int16_t status_keep = 0;
int16_t alarm_interrupts_waits = 0;
int32_t input_timeout_countdown = 0;
const char* help_pending = nullptr;
const char* help_shown = nullptr;
int field_own_help = 0;
int16_t single_key_flag = 0;
