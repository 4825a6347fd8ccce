// Installs the program hooks and key commands of tvxservice; the first thing its main does.
#pragma once

void install_program_hooks();
