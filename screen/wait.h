// Letting the event loop run while the program is busy: a timed wait and one idle round.
// Every retry loop of the library waits through these so that windows keep painting.
#pragma once

// Waits the seconds on timer 0 (replacing a running alarm), dispatching events; returns 0.
int gui_wait_seconds(int seconds);
// Idle processing while nothing waits, then every waiting event; exit processing on quit.
void gui_idle();
