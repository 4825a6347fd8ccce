// Input waits of the screen library that the model, the messages and the key dispatcher use.
#pragma once

struct scr_window;

// Waits in the window for a key or a button press (`id` names the default button).
int win_get_key(scr_window* window, int id);
// Arm and disarm the input time-out around a wait.
void input_timer_start();
void input_timer_stop();
// Ends an interrupt request (also the alarm callback of the EXITALL key).
int scr_clear_alarm(int unused = 0);
