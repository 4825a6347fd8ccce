// The families of built-in routines that bi_family (bi_family.cpp) asks in turn: each answers the
// routine that serves a code of its family, null for every other code.
#pragma once

#include "engine/builtins.h"

// Arithmetic, bits, conversions between numbers and texts, and field information.
bi_fn bi_numbers(int code);
// Dates, times of day and date-times.
bi_fn bi_dates(int code);
