// The families of built-in routines that bi_family asks in turn: each gives the routine that
// serves a code of its own, or null.
#pragma once

#include "engine/builtins.h"

// Mail, DDE, database administration and the main window.
bi_fn bi_admin(int code);
