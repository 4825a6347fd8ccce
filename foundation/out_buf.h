// The report output's buffered writer record.
#pragma once

struct out_buf {
    int fd;       // file descriptor
    char* start;  // buffer start, null until the first character is buffered
    char* end;    // current end
};

// Writes the buffered bytes and empties the buffer: 0, or -1 when the write came up short.
int flush_out_buf(out_buf* buf);
