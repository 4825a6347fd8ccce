// Start-up of the engine library: installs the engine's routines that the record layer calls
// (levels, the interpreter, field addresses), after the record layer's start-up. tvxrun calls it
// first thing.
#pragma once

struct engine_services;

void engine_init();
// The engine's routines for the record layer, as engine_init installs them; a program that
// interprets its own chains replaces those members before it installs the set.
engine_services engine_record_services();
