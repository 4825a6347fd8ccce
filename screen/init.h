// Start-up of the character-screen library: installs what the run-time foundation below it
// calls of the screen (messages, the pump, the window in front, batch mode, collation), after
// the foundation's own start-up. Programs call it, directly or through the init of a higher
// library, before anything else; calling it again is harmless.
#pragma once

void screen_init();
