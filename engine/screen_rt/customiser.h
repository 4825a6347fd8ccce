// The customise key of the screen run time, for the program's customise_screen hook.
#pragma once

// Starts the screen customiser for the current screen, without waiting.
void launch_customiser();
