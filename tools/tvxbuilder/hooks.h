// Installs the program hooks and key commands of the program; the first thing its main does.
#pragma once

void install_program_hooks();
