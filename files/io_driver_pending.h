// Least form until the real one lands: the driver calling convention of every file type.
#pragma once

#include <cstdint>

struct keydesc;

// One driver per file type letter: op, flags, handle, buffer, length, keys, key_no, desc, field_list.
using io_driver = int (*)(int op, int flags, int handle, char* buffer, int length, keydesc* keys, int key_no,
                          const unsigned char* desc, int field_list);

enum : int {
    IO_OPEN = 1,
    IO_CLOSE = 2,
    IO_POSITION = 3,
    IO_READ = 4,
    IO_WRITE = 7,
    IO_REWRITE = 8,
    IO_DELETE = 9,
    IO_RELEASE = 10,
    IO_ERASE = 11,
    IO_INFO = 12,
    IO_SAVE_POS = 13,
    IO_RESTORE_POS = 14,
    IO_FINISH = 15,
    IO_RESTORE_POS_KEY = 25,
    IO_TEMP_NAME = 27,
};

enum : int {
    IOF_CREATE = 0x0001,
    IOF_NEXT = 0x0010,
    IOF_PREVIOUS = 0x0020,
    IOF_CURRENT = 0x0040,
    IOF_FIRST = 0x0080,
    IOF_LAST = 0x0100,
    IOF_BEFORE = 0x0200,
    IOF_AFTER = 0x0400,
};

// The info block of op 12 with key_no 0.
struct io_info {
    int16_t nkeys;     // number of keys
    int16_t reclen;    // record length
    int16_t idxsize;   // index size
    int32_t nrecords;  // record count, -1 when the driver does not count
};

// The position block shared by all drivers.
extern unsigned char rec_position[18];
