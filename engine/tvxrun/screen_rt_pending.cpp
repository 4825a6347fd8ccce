// The start of the screen run time for tvxrun and for the tests that run the engine.
#include "engine/screen_rt/init.h"
#include "engine/tvxrun/screen_rt_pending.h"

void start_screen_run_time() { screen_rt_init(); }
