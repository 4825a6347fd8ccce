// The spooler's file and directory drivers: spool files as byte streams (driver letter B) and
// the names of a report directory (driver letter X). Both take the system's driver calling
// convention and send the call to the file server while the report directory is remote.
#pragma once

#include <cstdint>

// Set while the report directory lies on a file server; report_srv_slot is that server's slot.
extern int remote_reports;
extern int report_srv_slot;

// The status area that operation 12 of io_binary fills (the caller passes SFS_SIZE bytes).
enum : int {
    SFS_OWNER = 0,   // int16 owner's user id
    SFS_GROUP = 2,   // int16 group id
    SFS_MODE = 4,    // int16 mode bits
    SFS_MTIME = 8,   // int32 modification time, seconds since 1970
    SFS_BYTES = 12,  // int32 size in bytes
    SFS_END = 16,    // a 0 byte
    SFS_NAME = 17,   // owner's name from a file server, NUL-terminated; empty locally
    SFS_NAME_SIZE = 15,
    SFS_SIZE = 32,
};

// Flag bits of the two drivers beside those of files/io.h: IOF_READ_ONLY opens for reading
// only, IOF_FIRST positions at the start, IOF_NEXT reads on, IOF_LOCAL never forwards.

// Operations 1 open, 2 close, 3 position to the start, 4 read up to length bytes (the number
// read, 0 at the end), 7 write length bytes (0, or -1 when short), 11 delete the path,
// 12 status into an SFS_SIZE area, 13 save the byte offset into the position word, 14 restore
// it, 22 exists. Result -1 on failure with the cause in iserrno; 102 for an unknown operation.
int io_binary(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
              unsigned char* desc, int extra);

// Operations 1 start a search (buffer "directory/pattern"; a buffer without a separator
// searches "."), 2 end it, 4 the next matching name into the buffer (at most length - 1
// characters; -1 at the end). Others: iserrno 102 and -1.
int io_dir(int op, int flags, int handle, void* buffer, int length);

// The byte offset kept in the position word by operation 13 and used by operation 14.
int32_t spool_pos_word();
void set_spool_pos_word(int32_t offset);
