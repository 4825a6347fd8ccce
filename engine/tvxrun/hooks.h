// The start of the engine's program (and of the test programs built on it).
#pragma once

// Installs the engine's program hooks and key commands; the first thing its main does.
void install_program_hooks();

// The program hooks, then the libraries' services: engine, screen run time, reports.
void start_engine_program();
