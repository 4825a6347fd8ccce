// Least body until the real one lands: one reserved region that grows contiguously in 64 KB
// blocks, given back whole by heap_reset of its start.
#include "foundation/heap_alloc_pending.h"

#include <sys/mman.h>

namespace {
constexpr long heap_reserve = 64L << 20;
constexpr long heap_block = 64L << 10;
char* region = nullptr;
long region_size = 0;  // committed bytes, a multiple of 64 KB
long used = 0;
}  // namespace

void* heap_alloc(long n) {
    void* fail = reinterpret_cast<void*>(-1);
    if (n < 0) {
        if (used < -n) return fail;
        used += n;
        return region + used;
    }
    if (!region) {
        void* p = mmap(nullptr, heap_reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return fail;
        region = static_cast<char*>(p);
        region_size = 0;
        used = 0;
    }
    if (n > heap_block) return fail;
    if (used + n > region_size) {
        if (region_size + heap_block > heap_reserve) return fail;
        region_size += heap_block;
    }
    char* start = region + used;
    used += n;
    return start;
}

int heap_reset(void* address) {
    if (address && address != region) return -1;
    if (region) munmap(region, heap_reserve);
    region = nullptr;
    region_size = used = 0;
    return 0;
}
