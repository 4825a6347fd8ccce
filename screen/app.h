// The application's event loop as the screen library sees it: the pump of the key waits and
// timed waits, idle rounds and posted events. A program installs its own loop (the GUI's);
// otherwise a poll loop serves (batch mode, tests).
#pragma once

#include <functional>

class event_loop;

// Installs the loop (null: back to the built-in poll loop) and gives it the main frame's
// timer-0 handler.
void set_app_loop(event_loop* loop);
event_loop& app_loop();

// One pump round: nonzero while the application runs, 0 when it is quitting.
int app_pump();
// The application's exit processing (run by gui_idle when the pump reports quitting).
void app_exit_instance();
// Posts an event to the loop; callable from any thread.
void app_post(std::function<void()> event);
