// Start-up of the file layer: installs what the libraries below it use of the file layer (the
// database client's error texts), after the screen library's start-up. Programs call it,
// directly or through the init of a higher library; calling it again is harmless.
#pragma once

void files_init();
