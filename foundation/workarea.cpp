/*
 * Hands out zeroed memory from a heap piece by moving a pointer, and asks the heap for more when
 * the piece runs short. cur + avail is the end of the piece throughout, even while alignment has
 * pushed avail below zero. Releasing moves cur back and gives the memory to the heap where
 * possible.
 */
#include "foundation/workarea.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "foundation/heap.h"
#include "foundation/hooks.h"
#include "foundation/screen_services.h"

namespace {
char* cur = nullptr;     // next free byte
long avail = 0;          // bytes free from cur to the end of the current piece
char* chunk = nullptr;   // start of the current contiguous piece

void align8() {
    long pad = static_cast<long>((-reinterpret_cast<uintptr_t>(cur)) & 7);
    cur += pad;
    avail -= pad;
}
}  // namespace

void* bss_alloc(size_t n) {
    long need = static_cast<long>(n);
    align8();
    while (avail < need) {
        long shortfall = need - avail;
        long grow = 2048;
        // At most 65535 bytes are requested at a time; the loop repeats until the need is covered.
        if (shortfall > 2048) grow = shortfall + (shortfall & 1);
        if (grow > 65535) grow = 65535;
        void* p = heap_alloc(grow);
        if (p == HEAP_FAIL) {
            fnd_msg_printf("Can't allocate bss (errno=%d)", errno);
            tidy_up(-1);
        }
        char* bytes = static_cast<char*>(p);
        // A piece that adjoins the last one extends it; otherwise the old remainder is abandoned.
        if (bytes != cur + avail) {
            chunk = bytes;
            cur = bytes;
            avail = 0;
        }
        avail += grow;
        align8();
    }
    char* start = cur;
    cur += need;
    avail -= need;
    std::memset(start, 0, n);
    return start;
}

char* bss_alloc_chars(size_t n) { return static_cast<char*>(bss_alloc(n)); }

void bss_release(void* mark_arg) {
    char* mark = static_cast<char*>(mark_arg);
    if (!chunk) return;  // nothing was ever allocated
    if (mark > cur) {
        cur = mark;
        avail = 0;
    } else {
        if (mark < chunk) mark = chunk;
        avail = static_cast<long>((cur + avail) - mark);
        cur = mark;
    }
    // The heap is reset only if this piece ends at the address heap_alloc(0) returns.
    if (cur + avail == static_cast<char*>(heap_alloc(0)) && heap_reset(mark) == 0) {
        cur = chunk = nullptr;
        avail = 0;
    }
}
