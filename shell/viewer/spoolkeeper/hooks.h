// Installs spoolkeeper's program hooks (its message boxes); the first thing its main does.
#pragma once

void install_program_hooks();
