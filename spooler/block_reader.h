// Bytes of an open report, read block by block through the binary driver.
#pragma once

#include <cstdint>

#include "files/io.h"
#include "spooler/spool_io.h"

struct block_reader {
    enum : int { SIZE = 1024 };
    int handle = -1;
    char buf[SIZE];
    int len = 0, pos = 0;
    bool eof = false;
    int32_t base = 0;  // file position of buf[0]

    // Reading from the position the file is at (at): the start after a positioning to it.
    void reset(int h, int32_t at = 0) {
        handle = h;
        len = pos = 0;
        eof = false;
        base = at;
    }
    // The file position of the next byte.
    int32_t position() const { return base + pos; }
    // The next byte, or -1 at the end.
    int next() {
        if (pos >= len) {
            if (eof || handle < 0) return -1;
            base += len;
            len = io_binary(IO_READ, IOF_NEXT, handle, buf, SIZE, nullptr, 0, nullptr, 0);
            pos = 0;
            if (len <= 0) {
                eof = true;
                len = 0;
                return -1;
            }
        }
        return static_cast<unsigned char>(buf[pos++]);
    }
    int peek() {
        int c = next();
        if (c >= 0) pos--;
        return c;
    }
};
