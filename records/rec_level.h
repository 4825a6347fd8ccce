// A program level as the record layer sees it: what the object layer reads of a loaded table
// and keeps for it. The engine's table context (prog_ctx) is one of these.
#pragma once

#include <cstdint>

#include "records/level_lists.h"

struct obj_info;
struct mf_level;

// Counters of a procedure's statistics (index into proc_stats).
enum { STAT_ENTERED, STAT_READS, STAT_INSERTS, STAT_REWRITES, STAT_DELETES, STAT_STARTS, STAT_GETS };

// The counts made while no procedure's counters take them: never read, so that counting needs no
// test for "none".
extern uint32_t stat_sink[STAT_GETS + 1];

struct rec_level {
    rec_level* next = nullptr;       // next level of the chain of all levels
    unsigned char* ops = nullptr;    // operations-table base (null when none)
    unsigned char* data = nullptr;   // the level's writable data area
    obj_info* objects = nullptr;     // one per object; null without objects
    int object_count = 0;
    mf_level* memfiles = nullptr;    // the level's memory files and their open instances
    uint32_t* proc_stats = stat_sink;  // the running procedure's seven counters, or stat_sink
    int16_t lock_wait_mode = 0;      // 0 wait and ask every 10 s, 1 do not wait, 2 wait without asking
    level_lists lists;               // SELECTs, scroll lists, audit records, saved records
};

