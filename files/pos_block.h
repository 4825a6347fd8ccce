// The position block: where a driver's current record is, shared by all drivers and saved by
// the record layer.
#pragma once

// The position block shared by all drivers: where a driver's current record is, in the driver's
// own form. All zero = no position.
enum : int {
    PB_OFFSET = 0,  // byte and memory drivers: the file offset or record number, 4 bytes in processor order
    PB_ROWID = 0,   // database drivers: the row's identifier, the whole block
    PB_SIZE = 18,   // bytes of a position block
};
// An item of a sorted SELECT's scroll list: the row's position, then its place in the sort file.
enum : int {
    PBS_ROW = 0,          // position block of the row
    PBS_SORT = PB_SIZE,  // position block of the sort file's record
    PBS_SIZE = 2 * PB_SIZE,
};
extern unsigned char pos_block[PB_SIZE];
