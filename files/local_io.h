// Helpers shared by the local file drivers (not part of the public interface).
#pragma once

#include "platform/fd/unique_fd.h"

#include <sys/types.h>

#include "files/desc.h"
#include "files/desc_base.h"
#include "foundation/op_image.h"
#include "foundation/signals.h"

// The forwarding rule at the top of every driver that can forward: true when the caller must
// return *result (the call was performed by a file server).
bool io_forward(int letter, int op, int flags, int handle, void* buffer, int length, void* keys,
                int key_no, unsigned char* desc, int field_list, int* result);


// A signal-protected section for the length of one local operation.
struct sig_section {
    sig_section() { sig_hold(); }
    ~sig_section() { sig_release(); }
    sig_section(const sig_section&) = delete;
    sig_section& operator=(const sig_section&) = delete;
};

// Clears iserrno and errno before a local operation.
void io_clear_errors();
// Sets iserrno and answers -1.
int io_fail(int code);
// Answers -1 with the system error number in iserrno (110 when there is none).
int io_sys_fail();

// The file offset of fd, and the position block holding it.
off_t io_tell(int fd);
off_t io_size(int fd);
void io_store_pos(off_t offset);
off_t io_stored_pos();
// What the byte-file drivers answer alike: IO_SAVE_POS, IO_RESTORE_POS and IO_RESTORE_POS_KEY
// (fd's offset into the position block, and back: the driver's fail() when that seek fails),
// IO_EXISTS, IO_TEMP_NAME of the kind letter temp_kind (0: the driver names none), and a bad
// argument for any other operation.
int io_common_op(int op, int fd, void* buffer, int length, int temp_kind, int (*fail)());

// Every local open of a file takes a whole-file lock that the opens of this system respect: an
// exclusive open holds it alone, any other open shares it (the descriptor's own lock, so other
// processes and other opens in this process alike). 0, or -1 with iserrno 107 when the file is
// held against this open (the caller's handle then closes it).
int io_share_file(const unique_fd& fd, bool exclusive);

// Open, erase, exists, info and temporary name as the byte-file drivers share them. The
// exclusive bit (IOF_LOCK) makes a text file's open exclusive.
int io_open_path(const char* path, int flags, bool text);
int io_erase_path(const char* path);
int io_exists_path(const char* path);
int io_info(int fd, void* buffer, int key_no, int length, long count);
int io_temp_name(void* buffer, int length, int kind);

// Walks a field list: with a descriptor, the object layer's chain of list nodes {next (24-bit
// offset), field descriptor (24-bit offset), flags (16-bit)} in the current operations table,
// each field at its offset in the object's record (rec_offs) and element size times occurs
// bytes long; without one, a packed list of big-endian {offset, length} pairs after a 4-byte
// header, ended by a zero length. Calls fn(offset, length) per field; returns the count.
template <class F>
int io_field_list(const unsigned char* desc, int field_list, F fn) {
    int n = 0;
    const unsigned char* base = op_table_base;
    if (!field_list || !base) return 0;
    if (desc) {
        uint32_t obj = uint32_t(desc - base);
        for (uint32_t node = uint32_t(field_list); node; node = get_be24(base + node + FLN_NEXT)) {
            uint32_t fd = get_be24(base + node + FLN_FIELD);
            fn(rec_offs(obj, fd), field_record_bytes(base + fd));
            n++;
        }
    } else {
        for (const unsigned char* p = base + field_list + 4;; p += 4) {
            int len = get_be16(p + 2) & 0xFFFF;
            if (!len) break;
            fn(get_be16(p) & 0xFFFF, len);
            n++;
        }
    }
    return n;
}
