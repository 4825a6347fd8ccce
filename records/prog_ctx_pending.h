// Least form until the real one lands: the program level, as far as memory files need it.
#pragma once

struct mf_level;

struct prog_ctx {
    prog_ctx* next = nullptr;     // next level of the chain
    mf_level* memfiles = nullptr;  // the level's memory files and open instances (owned by them)
};

// The current program level, null when none.
extern prog_ctx* current_level;
