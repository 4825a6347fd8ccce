/*
 * Holds the steps the byte-file drivers share: offering a call to a file server, opening, locking,
 * erasing and querying files, and saving an offset. io_fail and io_sys_fail turn a failure into -1
 * with its cause in iserrno. Since io_sys_fail keeps a cause that is already set, io_clear_errors
 * has to run before an operation, or an old error would be reported. The saved offset sits in the
 * pos_block common to all drivers, so the next save overwrites it.
 */
#include "files/local_io.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/io.h"
#include "files/lib_services.h"
#include "files/srv.h"
#include "foundation/iserrno.h"

// IO_FINISH answers false even after the server call, so the driver also finishes its local side.
bool io_forward(int letter, int op, int flags, int handle, void* buffer, int length, void* keys,
                int key_no, unsigned char* desc, int field_list, int* result) {
    bool slot = (flags & IOF_SLOT) != 0;
    if (!io_would_forward(flags)) return false;
    *result = srv_call(letter, op, flags, handle, buffer, length, keys, key_no, desc, field_list);
    // The call settles the remote mode: with no server configured the driver goes on locally.
    if (remote_mode != 0 || slot) return op != IO_FINISH;
    return false;
}

void io_clear_errors() {
    iserrno = 0;
    errno = 0;
}

int io_fail(int code) {
    iserrno = code;
    return -1;
}

int io_sys_fail() {
    if (!iserrno) iserrno = errno ? errno : ISE_END;
    return -1;
}

off_t io_tell(int fd) { return lseek(fd, 0, SEEK_CUR); }

off_t io_size(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? st.st_size : -1;
}

// Uses just the first four bytes of pos_block, in host byte order; io_stored_pos reads them back
// the same way.
void io_store_pos(off_t offset) {
    int32_t v = int32_t(offset);
    memcpy(pos_block, &v, sizeof v);
}

off_t io_stored_pos() {
    int32_t v;
    memcpy(&v, pos_block, sizeof v);
    return v;
}

int io_common_op(int op, int fd, void* buffer, int length, int temp_kind, int (*fail)()) {
    switch (op) {
    case IO_SAVE_POS: io_store_pos(io_tell(fd)); return 0;
    case IO_RESTORE_POS:
    case IO_RESTORE_POS_KEY: return lseek(fd, io_stored_pos(), SEEK_SET) >= 0 ? 0 : fail();
    case IO_EXISTS: return io_exists_path(static_cast<const char*>(buffer));
    case IO_TEMP_NAME:
        if (temp_kind) return io_temp_name(buffer, length, temp_kind);
        break;
    }
    return io_fail(ISE_BAD_ARG);
}

int io_share_file(const unique_fd& fd, bool exclusive) {
    int r;
    // LOCK_NB makes a conflicting lock fail at once with EWOULDBLOCK rather than wait; a call
    // interrupted by a signal is repeated.
    do r = flock(fd.get(), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r == 0) return 0;
    if (errno == EWOULDBLOCK) return io_fail(ISE_LOCKED);
    return io_sys_fail();
}

int io_open_path(const char* path, int flags, bool text) {
    int mode;
    if (flags & IOF_READ_ONLY)
        mode = O_RDONLY;
    else
        mode = O_RDWR | (text ? O_APPEND : 0);
    // A create truncates only once the file is shared with this open (never under another
    // process's exclusive open).
    if (flags & IOF_CREATE) mode |= O_CREAT;
    // Until release() hands the descriptor to the caller, each failure return closes it, which
    // also drops the lock.
    unique_fd fd(open(path, mode | O_CLOEXEC, (flags & IOF_PRIVATE) ? 0600 : 0666));
    if (!fd) return io_sys_fail();
    // IOF_LOCK counts for text files alone; other opens share the file even with it set.
    if (io_share_file(fd, text && (flags & IOF_LOCK)) < 0) return -1;
    if ((flags & IOF_CREATE) && ftruncate(fd.get(), 0) != 0) return io_sys_fail();
    if ((flags & IOF_CREATE) && file_hooks_active()) file_hook_created(fd.get(), path);
    return fd.release();
}

int io_erase_path(const char* path) {
    // The hook runs after the unlink has succeeded, so a failed erase is not recorded.
    if (unlink(path) != 0) return io_sys_fail();
    if (file_hooks_active()) file_hook_removed(path);
    return 0;
}

int io_exists_path(const char* path) {
    if (access(path, F_OK) != 0) return io_sys_fail();
    return 0;
}

// With key_no 0 the buffer receives a dict_info built from the arguments, without touching fd;
// with -1 it receives a whole struct stat and must have room for it.
int io_info(int fd, void* buffer, int key_no, int length, long count) {
    if (key_no == 0) {
        dict_info info{};
        info.nkeys = 0;
        info.recsize = int16_t(length);
        info.idxsize = 0;
        info.nrecords = int32_t(count);
        memcpy(buffer, &info, sizeof info);
        return 0;
    }
    if (key_no == -1) {
        struct stat st;
        if (fstat(fd, &st) != 0) return io_sys_fail();
        memcpy(buffer, &st, sizeof st);
        return 0;
    }
    return io_fail(ISE_BAD_ARG);
}

int io_temp_name(void* buffer, int length, int kind) {
    if (temp_name(static_cast<char*>(buffer), length, kind) != 0) return io_sys_fail();
    return 0;
}
