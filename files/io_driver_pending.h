// Least form until the real one lands: the memory file driver's names for the driver interface,
// mapped onto the interface itself so that both share one position block.
#pragma once

#include <cstdint>

#include "files/io.h"

struct keydesc;

constexpr int IOF_PREVIOUS = IOF_PREV;

// The info block of op 12 with key_no 0.
struct io_info {
    int16_t nkeys;     // number of keys
    int16_t reclen;    // record length
    int16_t idxsize;   // index size
    int32_t nrecords;  // record count, -1 when the driver does not count
};

// The position block shared by all drivers.
inline unsigned char (&rec_position)[18] = pos_block;
