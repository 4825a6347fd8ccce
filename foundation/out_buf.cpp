/*
 * Writes the pending bytes in a loop, since write may accept fewer; a failed flush still empties
 * the buffer.
 */
#include "foundation/out_buf.h"

#include <unistd.h>

int flush_out_buf(out_buf* b) {
    if (!b || !b->start) return 0;
    size_t n = static_cast<size_t>(b->end - b->start);
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(b->fd, b->start + done, n - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    b->end = b->start;
    return done < n ? -1 : 0;
}
