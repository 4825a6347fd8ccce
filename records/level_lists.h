// What the record layer hangs on a program level: its SELECTs, the head of its scroll lists,
// its audit records and audit file name, and the SAVE and PUSH copies of its objects' records.
// Every program level (rec_level) holds one, and what it holds goes with the level.
#pragma once

#include <map>
#include <vector>

struct rec_level;
struct scroll_list;
struct audit_rec;
struct select_ctx;

// An object's saved copies of its record: the save slot and the save stack (top at the back).
struct saved_records {
    std::vector<unsigned char> slot;
    bool has_slot = false;
    std::vector<std::vector<unsigned char>> stack;
};

struct level_lists {
    level_lists() = default;
    level_lists(const level_lists&) = delete;
    level_lists& operator=(const level_lists&) = delete;
    // The scroll lists (and their files) and the audit records go; the SELECTs have been freed
    // by the level's final close.
    ~level_lists();

    select_ctx* selects = nullptr;   // the level's active SELECTs, newest first
    scroll_list* scrolls = nullptr;  // the level's scroll lists, newest first
    audit_rec* audits = nullptr;     // the level's audited objects, newest first
    char audit_file[260] = {};       // the level's audit file name; empty = not set
    std::map<int, saved_records> saves;  // SAVE and PUSH copies by object number
};

// The lists of the level (the current level when null).
level_lists& lists_of_level(rec_level* level = nullptr);
// Empties the level's lists: its scroll lists (and their files), audit records and saved records
// go, as when the level itself goes.
void level_lists_end(rec_level* level);
