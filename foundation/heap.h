// A break-style region of zero-filled memory for the work-area allocator, grown in blocks of
// 64 KB like a Unix program break.
#pragma once

#include <cstddef>

// The value heap_alloc returns on failure.
inline void* const HEAP_FAIL = reinterpret_cast<void*>(-1);

// n >= 0: n more bytes (at most 65536 in one request); n < 0: gives n bytes back. Returns the
// address (see the break rules) or HEAP_FAIL.
void* heap_alloc(long n);

// Forgets the region and frees it; the address must be null or the region's start (0), else -1.
int heap_reset(void* start);
