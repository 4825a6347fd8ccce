// Start-up of the engine library: installs the engine's routines that the record layer calls
// (levels, the interpreter, field addresses), after the record layer's start-up. tvxrun calls it
// first thing.
#pragma once

void engine_init();
