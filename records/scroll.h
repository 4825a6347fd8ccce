// Scroll lists: append-only, randomly readable lists of fixed-size items with a cursor, held in
// memory while small and moved to a temporary file when they grow. Data-grid objects keep the
// positions of the records already read in one; scrollable SELECTs keep their rows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fd/unique_fd.h"

// Stepping before the first item.
constexpr int ISE_LIST_START = 10004;

struct scroll_list {
    scroll_list* next = nullptr;  // chain of the level's lists, newest first
    scroll_list* prev = nullptr;
    scroll_list** head = nullptr;   // the owning level's head of lists
    int32_t item_size = 0;        // bytes per item
    int32_t count = 0;            // number of items
    int32_t current = -1;         // index of the cursor; -1 = before the first item
    unique_fd fd;                 // the temporary file, empty while closed
    std::string file_name;        // set once the temporary file exists
    unsigned char* items = nullptr;  // the items while they are held in memory
    int32_t capacity = 0;         // items the memory array holds
    int32_t reversed = 0;         // nonzero: steps run towards the start
    uint32_t stamp = 0;           // io_use_clock of the last file access
};

// A new list chained on the current level, or null when memory is exhausted.
scroll_list* scroll_new(int item_size);
// Unchains the list, closes and deletes its file, frees it. A null list is ignored.
void scroll_free(scroll_list* list);
// Closes the files of all lists of the current level (reopened on the next access).
void scroll_close_all();
// Closes the list's file, which is reopened on the next access (to free a file handle).
void scroll_close_file(scroll_list* list);
// Empties the list and sets its reversed flag; with truncate an existing file is truncated.
void scroll_reset(scroll_list* list, int reversed, int truncate);
// Steps +1, -1 or 0 (the current item again) and copies the item to out: 0, 1 past the end,
// -1 before the start (iserrno 10004), on an empty list with step 0 (112) or on failure.
int scroll_get(scroll_list* list, void* out, int step);
// Appends the item and makes it current, or with overwrite replaces the current item: 0 or -1.
int scroll_put(scroll_list* list, const void* item, int overwrite);

// Finds the position (its first PB_SIZE bytes at most) among the items: 0 with the cursor on it,
// -1 when it is not listed (the cursor stays).
int scroll_find_pos(scroll_list* list, const unsigned char* pos);

// The head of the current level's lists (newest first).
scroll_list* scroll_level_head();
