// Reading an environment given as a list (null: the process's own).
#pragma once

// The value of variable `name` in envp (the process's environment when envp is null), or null.
const char* env_lookup(const char* const* envp, const char* name);
