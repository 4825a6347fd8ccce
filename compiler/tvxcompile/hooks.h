// Installs the compiler's program hooks and key commands; the first thing its main does.
#pragma once

void install_program_hooks();
