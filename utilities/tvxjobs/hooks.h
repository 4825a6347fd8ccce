// Installs the program hooks of the program; the first thing its main does.
#pragma once

void install_program_hooks();
