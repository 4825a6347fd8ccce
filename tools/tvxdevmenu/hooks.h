// The development menu's program hooks.
#pragma once

// Installs the hooks: every end goes through tidy_up, which closes the screen when it is open;
// messages are message boxes; the help key opens the online help.
void install_program_hooks();
// Set once the screen is open.
extern bool dm_screen_open;
