// What the record layer hangs on a program level: the head of its scroll lists, its audit
// records and its audit file name. Kept beside the level (keyed by it) until the engine's
// program context carries these fields itself.
#pragma once

#include <map>
#include <vector>

struct rec_level;
struct scroll_list;
struct audit_rec;

// An object's saved copies of its record: the save slot and the save stack (top at the back).
struct saved_records {
    std::vector<unsigned char> slot;
    bool has_slot = false;
    std::vector<std::vector<unsigned char>> stack;
};

struct level_lists {
    scroll_list* scrolls = nullptr;  // the level's scroll lists, newest first
    audit_rec* audits = nullptr;     // the level's audited objects, newest first
    char audit_file[260] = {};       // the level's audit file name; empty = not set
    std::map<int, saved_records> saves;  // SAVE and PUSH copies by object number
};

// The lists of the level (the current level when null), made empty on first use.
level_lists& lists_of_level(rec_level* level = nullptr);
// Forgets the level's entry once it holds nothing (its lists and audit records are gone).
void forget_level_lists(rec_level* level);
// The level whose list of scroll lists begins with the list, or null.
level_lists* level_with_scroll_head(const scroll_list* list);
// The level ends: its scroll lists (and their files), audit records and saved records go.
void level_lists_end(rec_level* level);
