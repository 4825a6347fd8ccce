// Bytes of an open report, read block by block through the binary driver.
#pragma once

#include "files/io.h"
#include "spooler/spool_io.h"

struct block_reader {
    enum : int { SIZE = 1024 };
    int handle = -1;
    char buf[SIZE];
    int len = 0, pos = 0;
    bool eof = false;

    void reset(int h) {
        handle = h;
        len = pos = 0;
        eof = false;
    }
    // The next byte, or -1 at the end.
    int next() {
        if (pos >= len) {
            if (eof || handle < 0) return -1;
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
