// Least form until the real scroll lists land: the items of a list held in memory, with the
// operations the SELECT engine uses.
#pragma once

#include <cstdint>
#include <vector>

#include "records/neighbours_pending.h"

struct scroll_list {
    uint32_t item_size = 0;
    int32_t count = 0;
    int32_t current = -1;   // -1 = before the first item
    int32_t reversed = 0;   // nonzero: steps run the other way
    std::vector<unsigned char> items;
};

scroll_list* scroll_new(int item_size);
void scroll_free(scroll_list* list);
// 0 item copied, 1 past the end, -1 before the start (iserrno 10004) or on failure.
int scroll_get(scroll_list* list, void* out, int step);
