// Installs the viewer program's hooks (message boxes, the page box, showing a page); the first
// thing its main does.
#pragma once

void install_program_hooks();
