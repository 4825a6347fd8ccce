#include "foundation/heap.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr size_t BLOCK = 65536;
constexpr size_t RESERVE = size_t(1) << 30;  // address space the blocks are taken from

char* heap_base = nullptr;  // the private heap: a reserved range, committed block by block
size_t heap_committed = 0;
char* region = nullptr;  // current region's start
size_t region_size = 0;
size_t used = 0;

// A new zero-filled block from the private heap, or null.
char* new_block() {
    if (!heap_base) {
        void* p = mmap(nullptr, RESERVE, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        heap_base = static_cast<char*>(p);
        heap_committed = 0;
    }
    if (heap_committed + BLOCK > RESERVE) return nullptr;
    char* b = heap_base + heap_committed;
    if (mprotect(b, BLOCK, PROT_READ | PROT_WRITE) != 0) return nullptr;
    heap_committed += BLOCK;
    return b;
}

}  // namespace

void* heap_alloc(long n) {
    if (n < 0) {
        size_t back = static_cast<size_t>(-n);
        if (used < back) return HEAP_FAIL;
        used -= back;
        return region + used;
    }
    size_t want = static_cast<size_t>(n);
    if (want > BLOCK) return HEAP_FAIL;  // one block is all a request can get
    if (region && region_size - used >= want) {
        char* p = region + used;
        used += want;
        return p;
    }
    char* b = new_block();
    if (!b) return HEAP_FAIL;
    if (!region || b != region + region_size) {
        region = b;
        region_size = 0;
        used = 0;
    }
    region_size += BLOCK;
    used = static_cast<size_t>(b - region) + want;
    return b;
}

int heap_reset(void* start) {
    if (start && start != region) return -1;
    if (heap_base) munmap(heap_base, RESERVE);
    heap_base = nullptr;
    heap_committed = 0;
    region = nullptr;
    region_size = 0;
    used = 0;
    return 0;
}
