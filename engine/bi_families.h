// The families of built-in routines that bi_family consults: each answers the routine that
// serves a code, or null for a code of another family.
#pragma once

#include "engine/builtins.h"

bi_fn bi_info(int code);  // program, user, machine and report information
bi_fn bi_env(int code);   // environment, directories, files and the registry
