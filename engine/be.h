// Unsigned 16-bit reads of operations-table words (counts, flags, size words, dictionary numbers).
#pragma once

#include <cstdint>

#include "format/bigendian.h"

inline uint16_t get_u16(const void* p) { return static_cast<uint16_t>(get_be16(p)); }
