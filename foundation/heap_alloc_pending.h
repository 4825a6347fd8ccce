// Least form until the real one lands: the private break-style heap of the run-time library.
#pragma once

// Grows (n >= 0) or shrinks (n < 0) the heap region by n bytes of zeroed memory; returns the
// start of the new bytes, or (void*)-1 on failure. heap_alloc(0) gives the region's current end.
void* heap_alloc(long n);

// Forgets the region when address is null or the region's start: 0; otherwise -1.
int heap_reset(void* address);
