// The families of built-in routines that bi_family (engine/bi_family.cpp) asks in turn. Each
// answers, for a code, the routine that serves it, or null for a code outside the family.
#pragma once

#include "engine/builtins.h"

// Texts: joining, cutting, justifying, case, character codes, selection, pattern search and the
// reserved-word test.
bi_fn bi_strings(int code);
// Arithmetic, bits, conversions between numbers and texts, and field information.
bi_fn bi_numbers(int code);
// Dates, times of day and date-times.
bi_fn bi_dates(int code);
bi_fn bi_info(int code);  // program, user, machine and report information
bi_fn bi_env(int code);   // environment, directories, files and the registry
