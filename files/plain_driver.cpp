// File type N: the bytes of a file, read and written in blocks of `length` bytes. Never
// forwarded to a file server and not signal-protected.
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "files/io.h"
#include "files/local_io.h"
#include "foundation/iserrno.h"

int io_plain(int op, int flags, int handle, void* buffer, int length, void*, int key_no, unsigned char*, int) {
    io_clear_errors();
    switch (op) {
    case IO_OPEN: {
        if (flags & IOF_CREATE) return io_fail(ISE_BAD_ARG);
        int mode = (flags & IOF_READ_ONLY) ? O_RDONLY : O_WRONLY;
        unique_fd fd(open(static_cast<const char*>(buffer), mode | O_CLOEXEC));
        if (!fd) return io_sys_fail();
        return io_share_file(fd, flags & IOF_LOCK) < 0 ? -1 : fd.release();
    }
    case IO_CLOSE: return close(handle) == 0 ? 0 : io_sys_fail();
    case IO_READ: {
        if (flags & (IOF_PREV | IOF_CURRENT)) return io_fail(ISE_BAD_ARG);
        if (length < 0) return io_fail(ISE_BAD_ARG);
        ssize_t n;
        do n = read(handle, buffer, length);
        while (n < 0 && errno == EINTR);
        return n == length ? 0 : io_fail(ISE_END);
    }
    case IO_WRITE: {
        if (length < 0) return io_fail(ISE_BAD_ARG);
        ssize_t n;
        do n = write(handle, buffer, length);
        while (n < 0 && errno == EINTR);
        return n == length ? 0 : io_sys_fail();
    }
    case IO_RELEASE: return 0;
    case IO_ERASE: return unlink(static_cast<const char*>(buffer)) == 0 ? 0 : io_sys_fail();
    case IO_INFO:
        io_info(handle, buffer, key_no, length, -1);
        return io_fail(ISE_BAD_ARG);
    default: return io_fail(ISE_BAD_ARG);
    }
}
