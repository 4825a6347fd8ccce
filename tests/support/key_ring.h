// Reading the key ring in tests: every code queued so far, oldest first, the ring left empty.
#pragma once

#include <vector>

#include "screen/keyq.h"

inline std::vector<int> drain_key_ring() {
    std::vector<int> codes;
    while (key_ring_read != key_ring_write) {
        codes.push_back(key_ring[key_ring_read]);
        key_ring_read = (key_ring_read + 1) % KEY_RING_SLOTS;
    }
    return codes;
}
