// Start of the screen run time: the program and the tests that run the engine call it after
// engine_init, and it installs the screen run time's entries.
#pragma once

void start_screen_run_time();
