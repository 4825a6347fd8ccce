// The EXTRACT statement's call into the record layer (kept apart: that layer's EXTRACT header
// names two opcodes of its own).
#pragma once

#include <cstdint>

int run_extract(uint32_t block);
