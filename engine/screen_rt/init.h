// Start-up of the screen run time: installs the entries it serves into the engine.
#pragma once

void screen_rt_init();
