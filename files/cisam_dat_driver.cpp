// File type C: the read-only data file (".dat") of an indexed file: records of `length` bytes,
// each followed by a status byte, a line feed for a live record.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "files/io.h"
#include "files/local_io.h"
#include "foundation/iserrno.h"

namespace {

// The path with its extension replaced by ".dat".
std::string dat_path(const char* path) {
    // A dot counts only after the last separator, so "a.b/stock" becomes "a.b/stock.dat" and
    // "a/stock.idx" becomes "a/stock.dat".
    std::string p = path;
    size_t slash = p.find_last_of("/\\");
    size_t dot = p.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
    return p + ".dat";
}

// Between calls the descriptor's own offset is the read position: a successful read leaves it just
// behind the record returned, and the next call works out its target from there.
int dat_read(int fd, int mode, unsigned char* rec, off_t L) {
    const off_t R = L + 1;
    off_t size = io_size(fd);
    off_t off = io_tell(fd);
    if (mode & IOF_FIRST) {
        off = 0;
        mode = IOF_NEXT;
    } else if (mode & IOF_LAST) {
        off = size;
    }
    off_t p = off - off % R;
    // With L = 9, R is 10. After the record at 20 has been read the offset is 30, so next reads at
    // 30, current at 20 and previous at 10. Last starts from the file size and steps back one
    // record.
    off_t at = (mode & IOF_PREV) ? p - 2 * R : (mode & (IOF_CURRENT | IOF_LAST)) ? p - R : p;
    unsigned char buf[4097];
    if (R > off_t(sizeof buf)) return io_fail(ISE_BAD_ARG);
    for (;;) {
        // Nothing live lies before this point. The offset goes to 0, so a following next read
        // begins with the first record.
        if (at < 0) {
            lseek(fd, 0, SEEK_SET);
            return io_fail(ISE_END);
        }
        ssize_t n;
        // pread leaves the offset alone, so each way out of the loop has to set it with lseek.
        do n = pread(fd, buf, R, at);
        while (n < 0 && errno == EINTR);
        if (n != R) {
            // Off the end with next: one record size past the end, so that a previous read
            // returns the last record.
            lseek(fd, (mode & IOF_NEXT) ? size + R : at, SEEK_SET);
            return io_fail(ISE_END);
        }
        if (buf[L] == '\n') {
            // The caller's buffer is written only once the status byte has shown a live record.
            // The status byte itself is not copied.
            memcpy(rec, buf, L);
            lseek(fd, at + R, SEEK_SET);
            io_store_pos(at + R);
            return 0;
        }
        // A deleted record.
        if (mode & IOF_CURRENT) {
            // The offset stays behind the deleted record, so a next read carries on with the one
            // after it.
            lseek(fd, at + R, SEEK_SET);
            return io_fail(ISE_NO_RECORD);
        }
        // A deleted last record turns the search into a backward one, which ends at the start of
        // the file if no live record is found.
        if (mode & (IOF_LAST | IOF_PREV)) {
            mode = IOF_PREV;
            at -= R;
        } else {
            at += R;
        }
    }
}

int dat_local(int op, int flags, int handle, void* buffer, int length, int key_no) {
    sig_section hold;
    io_clear_errors();
    int mode = flags & IOF_MODES;
    switch (op) {
    case IO_OPEN: {
        unique_fd fd(open(dat_path(static_cast<const char*>(buffer)).c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd) return io_sys_fail();
        return io_share_file(fd, false) < 0 ? -1 : fd.release();
    }
    case IO_CLOSE: return close(handle) == 0 ? 0 : io_sys_fail();
    case IO_POSITION: {
        if (mode & IOF_FIRST) return lseek(handle, 0, SEEK_SET) < 0 ? io_sys_fail() : 0;
        if (mode & IOF_LAST) return lseek(handle, 0, SEEK_END) < 0 ? io_sys_fail() : 0;
        return io_fail(ISE_BAD_ARG);
    }
    case IO_READ:
        if (length < 1) return io_fail(ISE_BAD_ARG);
        return dat_read(handle, mode, static_cast<unsigned char*>(buffer), length);
    case IO_INFO: {
        off_t size = io_size(handle);
        if (size < 0 || length < 0) return io_sys_fail();
        // The count comes from the file size alone, so deleted records are included: 30 bytes at
        // length 9 give 3.
        return io_info(handle, buffer, key_no, length, long(size / (length + 1)));
    }
    case IO_EXISTS: return io_exists_path(dat_path(static_cast<const char*>(buffer)).c_str());
    default: return io_common_op(op, handle, buffer, length, 0, io_sys_fail);
    }
}

}  // namespace

int io_cisam_dat(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
                 unsigned char* desc, int field_list) {
    int r;
    // When io_forward takes the operation, its result is returned through r. Otherwise the file is
    // handled here, without keys, desc or field_list.
    if (io_forward('C', op, flags, handle, buffer, length, keys, key_no, desc, field_list, &r)) return r;
    return dat_local(op, flags, handle, buffer, length, key_no);
}
