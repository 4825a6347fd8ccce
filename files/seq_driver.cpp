// File type S: records of exactly `length` bytes back to back. Another process's lock on a
// record's range is tested before reading and rewriting, so a locked record answers 107.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "files/io.h"
#include "files/lib_services.h"
#include "files/local_io.h"
#include "foundation/iserrno.h"

namespace {

// Holds the merged record while a rewrite with a field list runs. It is shared by all handles and
// limits such rewrites to records of 4096 bytes.
unsigned char scratch[4096];

// Whether another open file description holds a lock on the range that keeps a reader
// (F_RDLCK test) or a writer (F_WRLCK test) out.
bool range_held(int fd, off_t start, off_t len, short type) {
    // The zeroed structure matters: locks of an open file description require l_pid to be 0.
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    // The query overwrites l_type with F_UNLCK when nothing stands in the way of the tested lock.
    return fl.l_type != F_UNLCK;
}

int unlock_range(int fd, off_t start, off_t len) {
    struct flock fl{};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    int r;
    do r = fcntl(fd, F_OFD_SETLK, &fl);
    while (r != 0 && errno == EINTR);
    return r;
}

// Reads errno, so it must be called before anything else can change it.
bool access_refused() { return errno == EACCES || errno == EAGAIN; }

// A failure of the platform: 107 when it refused for lack of access.
int seq_fail() {
    if (access_refused()) return io_fail(ISE_LOCKED);
    return io_sys_fail();
}

// The file offset is the only record of position and stands just after the current record. With L
// = 100 and offset 300, next reads at 300, current at 200 and previous at 100.
int seq_read(int fd, int mode, unsigned char* rec, off_t L) {
    off_t size = io_size(fd);
    off_t off = io_tell(fd);
    if (mode & IOF_FIRST) {
        off = 0;
        mode = IOF_NEXT;
    } else if (mode & IOF_LAST) {
        // Last is read as the record before the end: 500 bytes with L = 100 give 400. A partial
        // tail is ignored, so 550 bytes give 400 too.
        off = size;
        mode = IOF_CURRENT;
    }
    off_t p = off - off % L;
    off_t at = (mode & IOF_PREV) ? p - 2 * L : (mode & IOF_CURRENT) ? p - L : p;
    // Happens for previous on the first record: offset 100 gives 100 - 200 = -100. The offset goes
    // to 0, so a next read returns the first record.
    if (at < 0) {
        lseek(fd, 0, SEEK_SET);
        return io_fail(ISE_END);
    }
    if (range_held(fd, at, L, F_RDLCK)) {
        // The offset moves past the locked record, so a following next read skips it instead of
        // meeting the same lock again.
        lseek(fd, at + L, SEEK_SET);
        return io_fail(ISE_LOCKED);
    }
    ssize_t n;
    // pread leaves the file offset alone, which is why each way out sets it explicitly.
    do n = pread(fd, rec, L, at);
    while (n < 0 && errno == EINTR);
    if (n < 0 && access_refused()) {
        lseek(fd, at + L, SEEK_SET);
        return io_fail(ISE_LOCKED);
    }
    // A partial record counts as the end. With 550 bytes and L = 100, next at 500 gets 50 bytes;
    // the offset becomes 650, and previous then reads at 600 - 200 = 400, the last whole record.
    if (n != L) {
        // Off the end: a following previous read returns the last record.
        lseek(fd, (mode & IOF_NEXT) ? size + L : at, SEEK_SET);
        return io_fail(ISE_END);
    }
    lseek(fd, at + L, SEEK_SET);
    io_store_pos(at + L);
    return 0;
}

// Moves the offset without reading. For last, 500 bytes with L = 100 give 600, one record past the
// end, so that a previous read returns the record at 400.
int seq_position(int fd, int mode, off_t L) {
    off_t to;
    if (mode & IOF_FIRST)
        to = 0;
    else if (mode & IOF_LAST)
        to = io_size(fd) / L * L + L;
    else if (mode & (IOF_PREV | IOF_AFTER))
        return io_fail(ISE_BAD_ARG);
    else {
        off_t off = io_tell(fd);
        // Steps back over the current record, so a next read returns it again: offset 300 becomes
        // 200.
        to = off - off % L - L;
        if (to < 0) to = 0;
    }
    return lseek(fd, to, SEEK_SET) < 0 ? seq_fail() : 0;
}

int seq_write(int fd, const unsigned char* rec, off_t L) {
    off_t size = io_size(fd);
    // Rounds the size up to a record boundary, so that a partial tail cannot shift later records:
    // with L = 100, size 550 gives 600 and size 500 stays 500.
    off_t at = (size + L - 1) / L * L;
    ssize_t n;
    do n = pwrite(fd, rec, L, at);
    while (n < 0 && errno == EINTR);
    if (n != L) return seq_fail();
    // Leaves the new record current, so a rewrite can follow directly.
    lseek(fd, at + L, SEEK_SET);
    io_store_pos(at + L);
    if (file_hooks_active()) file_hook_written(fd, long(at), int(L), rec);
    return 0;
}

int seq_rewrite(int fd, int flags, const unsigned char* rec, off_t L, unsigned char* desc, int field_list) {
    off_t o = io_tell(fd);
    // The record to rewrite ends at the offset, so an offset below L means that none has been read
    // or written yet.
    if (o < L || io_size(fd) < o - 1) return io_fail(ISE_NO_CURRENT);
    off_t at = o - L;
    if (range_held(fd, at, L, F_WRLCK)) return io_fail(ISE_LOCKED);
    const unsigned char* out = rec;
    // The stored record is read first and only the listed fields are laid over it, so the other
    // fields keep what the file holds, not what the caller's buffer holds.
    if (field_list) {
        if (L > off_t(sizeof scratch)) return io_fail(ISE_BAD_ARG);
        ssize_t n;
        do n = pread(fd, scratch, L, at);
        while (n < 0 && errno == EINTR);
        if (n != L) return n < 0 ? seq_fail() : io_fail(ISE_END);
        bool bad = false;
        io_field_list(desc, field_list, [&](int off, int len) {
            // A field reaching past the record is not copied, and it makes the whole rewrite fail
            // before anything is written.
            if (off + len > L)
                bad = true;
            else
                memcpy(scratch + off, rec + off, len);
        });
        if (bad) return io_fail(ISE_BAD_ARG);
        out = scratch;
    }
    ssize_t n;
    do n = pwrite(fd, out, L, at);
    while (n < 0 && errno == EINTR);
    if (n != L) return seq_fail();
    if (file_hooks_active()) file_hook_rewritten(fd, long(at), int(L), out);
    if ((flags & IOF_LOCKS) && !(flags & IOF_LOCK)) unlock_range(fd, at, L);
    lseek(fd, o, SEEK_SET);
    return 0;
}

int seq_local(int op, int flags, int handle, void* buffer, int length, int key_no, unsigned char* desc,
              int field_list) {
    sig_section hold;
    io_clear_errors();
    // The record length is a divisor in the position arithmetic, so 0 must be stopped here. The
    // exempt operations work without a record length.
    if (op != IO_OPEN && op != IO_ERASE && op != IO_EXISTS && op != IO_TEMP_NAME && length < 1)
        return io_fail(ISE_BAD_ARG);
    off_t L = length;
    int mode = flags & IOF_MODES;
    auto* rec = static_cast<unsigned char*>(buffer);
    switch (op) {
    case IO_OPEN: return io_open_path(static_cast<const char*>(buffer), flags, false);
    case IO_CLOSE: return close(handle) == 0 ? 0 : io_sys_fail();
    case IO_POSITION: return seq_position(handle, mode, L);
    case IO_READ: return seq_read(handle, mode, rec, L);
    case IO_WRITE: return seq_write(handle, rec, L);
    case IO_REWRITE: return seq_rewrite(handle, flags, rec, L, desc, field_list);
    case IO_RELEASE: {
        off_t o = io_tell(handle);
        // Unlocks the record just read: offset 300 with L = 100 frees bytes 200 to 299.
        return unlock_range(handle, o >= L ? o - L : o, L) == 0 ? 0 : seq_fail();
    }
    case IO_ERASE: return io_erase_path(static_cast<const char*>(buffer));
    case IO_INFO: {
        off_t size = io_size(handle);
        if (size < 0) return seq_fail();
        return io_info(handle, buffer, key_no, length, long(size / L));
    }
    default: return io_common_op(op, handle, buffer, length, 'S', seq_fail);
    }
}

}  // namespace

int io_seq(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
           unsigned char* desc, int field_list) {
    int r;
    // When io_forward takes the operation, its result is in r and the local driver is not run.
    if (io_forward('S', op, flags, handle, buffer, length, keys, key_no, desc, field_list, &r)) return r;
    return seq_local(op, flags, handle, buffer, length, key_no, desc, field_list);
}
