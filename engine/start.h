// The engine's main routine and start-up: options, shared start-up, first level, load, run.
#pragma once

// Returns only through tidy_up.
int engine_main(int argc, char** argv);
[[noreturn]] void usage();
// The data-area lock check: 0 access allowed, -1 refused.
int data_area_check();
