// Helpers shared by the local file drivers (not part of the public interface).
#pragma once

#include <sys/types.h>

#include "files/desc.h"
#include "files/desc_base.h"
#include "foundation/signals.h"

// The forwarding rule at the top of every driver that can forward: true when the caller must
// return *result (the call was performed by a file server).
bool io_forward(int letter, int op, int flags, int handle, void* buffer, int length, void* keys,
                int key_no, unsigned char* desc, int field_list, int* result);

// Whether a call with these flags would be offered to a file server.
bool io_would_forward(int flags);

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

// Open, erase, exists, info and temporary name as the byte-file drivers share them.
int io_open_path(const char* path, int flags, bool text);
int io_erase_path(const char* path);
int io_exists_path(const char* path);
int io_info(int fd, void* buffer, int key_no, int length, long count);
int io_temp_name(void* buffer, int length, int kind);

// Walks a field list (24-bit offset of the first rec_fld node in the current descriptor image;
// without a descriptor a packed list of big-endian {offset, length} pairs after a 4-byte header).
// Calls fn(offset, length) per field; returns the number of fields.
template <class F>
int io_field_list(unsigned char* desc, int field_list, F fn) {
    int n = 0;
    if (!field_list || !ops_base) return 0;
    if (desc) {
        for (uint32_t m = uint32_t(field_list); m; m = get_be24(ops_base + m + RF_NEXT)) {
            unsigned char* fd = ops_base + get_be24(ops_base + m + RF_FIELD);
            int occurs = get_be16(fd + FLD_OCCURS);
            fn(get_be16(ops_base + m + RF_OFFSET) & 0xFFFF, get_be16(fd + FLD_ELEM) * (occurs > 0 ? occurs : 1));
            n++;
        }
    } else {
        for (unsigned char* p = ops_base + field_list + 4;; p += 4) {
            int len = get_be16(p + 2) & 0xFFFF;
            if (!len) break;
            fn(get_be16(p) & 0xFFFF, len);
            n++;
        }
    }
    return n;
}
