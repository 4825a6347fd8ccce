// Record layouts for dictionaries written by tests and benchmarks.
#pragma once

#include <vector>

#include "tests/files/dict_support.h"

// Lays the fields (by id, in order) one after another in object obj's record: their member rows
// go into the dictionary, and the record's length comes back.
inline int lay_out_members(dict_content& c, int obj, const std::vector<int>& ids) {
    int offset = 0;
    for (int id : ids) {
        c.members.push_back({obj, id, offset});
        offset += fld_size_bytes(static_cast<uint16_t>(c.fields[id - 1].size_word));
    }
    return offset;
}
