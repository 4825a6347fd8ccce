// Work area: a bump-pointer arena of zeroed, 8-byte aligned pieces that are never freed one
// by one; the whole arena is wound back to a mark when a phase ends.
#pragma once

#include <cstddef>

// n zeroed bytes starting on a multiple of 8. Heap exhaustion shows "Can't allocate bss
// (errno=%d)" and ends the program through tidy_up(-1).
void* bss_alloc(size_t n);
char* bss_alloc_chars(size_t n);  // the same, as a character pointer

// Winds the arena back so that the next allocation starts at mark (an address bss_alloc gave).
// Releasing to the first address ever given returns all the memory to the heap.
void bss_release(void* mark);
