// The driver interface: one calling convention for every file type, the file type table, the
// shared position block and io_dispatch for the system's own files.
#pragma once

#include <cstdint>

#include "files/pos_block.h"

// A driver: op, flags, handle, buffer, length, keys, key_no, desc, field_list (24-bit offset of
// the first rec_fld node of the fields to transfer in the current descriptor image; 0 = all).
// Result -1 on failure with the cause in iserrno.
using io_driver_fn = int(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
                         unsigned char* desc, int field_list);
using io_driver = io_driver_fn*;

// Operation numbers (1 to 28 travel unchanged to the remote file server).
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
    IO_BEGIN = 16,
    IO_COMMIT = 17,
    IO_ROLLBACK = 18,
    IO_CHDIR = 19,
    IO_GETCWD = 20,
    IO_DISCONNECT = 21,
    IO_EXISTS = 22,
    IO_SERVER_VAR = 23,
    IO_SERVER_ID = 24,
    IO_RESTORE_POS_KEY = 25,
    IO_SERVER_LEVEL = 26,
    IO_TEMP_NAME = 27,
    IO_BEFORE_IMAGE = 28,
    IO_RESTART = 29,
};

// Flag bits of the second argument.
enum : int {
    IOF_CREATE = 0x0001,     // open: create (truncating an existing file)
    IOF_LOCKS = 0x0002,      // the object locks records
    IOF_READ_ONLY = 0x0004,  // open: read only
    IOF_LOCAL = 0x0008,      // never forward to a file server
    IOF_NEXT = 0x0010,
    IOF_PREV = 0x0020,
    IOF_CURRENT = 0x0040,
    IOF_FIRST = 0x0080,
    IOF_LAST = 0x0100,
    IOF_BEFORE = 0x0200,
    IOF_AFTER = 0x0400,
    IOF_PRIVATE = 0x0800,    // open with create: mode 0600
    IOF_TEMPORARY = 0x1000,  // create: a work table, no storage clause and no grants
    IOF_NO_INDEX_CHECK = 0x4000,  // open: the caller does not check the indexes
    IOF_LOCK = 0x8000,       // read: lock; rewrite: keep the lock; open: exclusive
    IOF_NO_ROWID = 0x10000,  // open: the table has no row-id column
    IOF_INDEX_LATER = 0x20000,  // open: indexes are built after loading (buffered writes)
    IOF_LARGE_FETCH = 0x40000,  // open: fetch rows in the largest arrays
    IOF_BUFFERED = 0x80000,  // open: writes are buffered
    IOF_NO_PROBE = 0x100000,  // open: the table is not looked for until first used
    IOF_SLOT = 0x70000000,   // file-server slot + 1
};
constexpr int IOF_MODES = IOF_NEXT | IOF_PREV | IOF_CURRENT | IOF_FIRST | IOF_LAST | IOF_BEFORE | IOF_AFTER;

// Server slot bits of a flag word as a slot index, or -1 when the file is not remote.
inline int io_flag_slot(int flags) { return ((flags >> 28) & 7) - 1; }
// Whether a driver call with these flags would be offered to a file server (the forwarding
// rule: a server slot, or remote mode, and not the local bit).
extern int remote_mode;
inline bool io_would_forward(int flags) {
    return (remote_mode != 0 || (flags & IOF_SLOT)) && !(flags & IOF_LOCAL);
}

struct file_type_entry {
    int letter;
    io_driver driver;
};
// I, M, S, T, E, P, D, C, t, N, then a zero entry. The memory files of type M belong to the record
// layer, which registers their driver (records_init); until then an M file ends the program with
// an internal error.
extern file_type_entry file_type_table[11];
// The driver of a file type letter, or null.
io_driver file_type_driver(int letter);
// Gives a letter of the table its driver.
void file_type_register(int letter, io_driver driver);

// The position block shared by all drivers: files/pos_block.h.

// Info block of op 12 with key_no 0.
struct dict_info {
    int16_t nkeys;     // 0 for byte files, -1 from the RDBMS driver
    int16_t recsize;
    int16_t idxsize;   // 0
    int32_t nrecords;  // -1 when the driver does not count
};

// The drivers.
io_driver_fn io_rdbms;
io_driver_fn io_seq;        // S
io_driver_fn io_text;       // T
io_driver_fn io_text_t;     // t
io_driver_fn io_text_e;     // E
io_driver_fn io_text_p;     // P
io_driver_fn io_db_data;    // D
io_driver_fn io_cisam_dat;  // C
io_driver_fn io_plain;      // N

// One operation on a system file described by a standalone descriptor image: picks the driver
// by the image's file type letter (C, D, I, S, T, t; others answer -1), takes the record length
// from the image when length < 1, and makes the image the descriptor base for the call.
int io_dispatch(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
                unsigned char* desc);
