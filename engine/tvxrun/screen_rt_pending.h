// Start of the screen run time with the bodies still to come filled in: the program and the
// tests that run the engine call it after engine_init.
#pragma once

void start_screen_run_time();
