// Least form until the real one lands: the program level, as far as memory files and the
// object layer need it.
#pragma once

#include <cstdint>

struct mf_level;
struct obj_info;

struct prog_ctx {
    prog_ctx* next = nullptr;     // next level of the chain
    mf_level* memfiles = nullptr;  // the level's memory files and open instances (owned by them)
    unsigned char* ops = nullptr;   // the level's operations-table image
    unsigned char* data = nullptr;  // the level's data area
    obj_info* objects = nullptr;    // obj_info area, indexed by object number
    int object_count = 0;
    int16_t lock_wait_mode = 0;     // 0 wait and ask every 10 s, 1 do not wait, 2 wait without asking
    uint32_t* proc_stats = nullptr; // the running procedure's seven counters, or none
};

// The first level (head of the chain of all levels) and the current level, null when none.
extern prog_ctx* first_level;
extern prog_ctx* current_level;

// Counters of a procedure's statistics (index into proc_stats).
enum { STAT_ENTERED, STAT_READS, STAT_INSERTS, STAT_REWRITES, STAT_DELETES, STAT_STARTS, STAT_GETS };
