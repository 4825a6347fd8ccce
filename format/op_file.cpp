/*
 * Reads, checks and writes operations table files. Reading takes the header first, lets
 * op_header_check compare its lengths with the file size, and only then allocates and fills the
 * two areas. Writing stores the rounded lengths in the header, sends both padded areas to a work
 * file and renames it over the target as the last step, so readers of the path see either the old
 * table or the complete new one. Failures come back as status codes, with errno kept for the
 * caller.
 */
#include "format/op_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "format/op_layout.h"
#include "format/bigendian.h"
#include "platform/fd/unique_fd.h"

// The buffer must hold at least the 95 header bytes, as no length is passed for it.
int op_header_check(const unsigned char* h, size_t file_size) {
    if (static_cast<uint32_t>(get_be32(h + OPH_MAGIC)) != OP_MAGIC) return OPFILE_MAGIC;
    uint32_t op_len = static_cast<uint32_t>(get_be32(h + OPH_OP_LENGTH));
    uint32_t data_len = static_cast<uint32_t>(get_be32(h + OPH_DATA_LENGTH));
    if (op_len <= OPH_SIZE) return OPFILE_LENGTH;
    // The sum is taken in 64 bits: 0xFFFFFFF8 + 0x10 would wrap to 8 in 32 bits and pass for a
    // small file.
    if (file_size && uint64_t(op_len) + data_len > file_size) return OPFILE_SHORT;
    if (!op_version_ok(get_be16(h + OPH_VERSION))) return OPFILE_VERSION;
    return OPFILE_OK;
}

// Writes n bytes: true when all were written; errno is ENOSPC when a write wrote nothing.
static bool write_all(int fd, const unsigned char* p, size_t n, uint64_t& counted) {
    // A write may take only part of the buffer, so the loop goes on from where it stopped. The
    // counter grows with each part, so it is right after a failure too.
    while (n) {
        ssize_t r = ::write(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = ENOSPC;
            return false;
        }
        p += r;
        n -= static_cast<size_t>(r);
        counted += static_cast<uint64_t>(r);
    }
    return true;
}

int op_file_read(const char* path, op_table_image& out) {
    out.op.clear();
    out.data.clear();
    unique_fd file(::open(path, O_RDONLY | O_CLOEXEC));
    if (!file) return OPFILE_OPEN;
    int fd = file.get();
    struct stat st {};
    int status = OPFILE_OK;
    unsigned char header[OPH_SIZE];
    if (fstat(fd, &st) != 0) {
        status = OPFILE_OPEN;
    } else if (static_cast<size_t>(st.st_size) < OPH_SIZE || !read_all(fd, header, OPH_SIZE)) {
        status = OPFILE_SHORT;
    } else {
        status = op_header_check(header, static_cast<size_t>(st.st_size));
    }
    if (status == OPFILE_OK) {
        uint32_t op_len = static_cast<uint32_t>(get_be32(header + OPH_OP_LENGTH));
        uint32_t data_len = static_cast<uint32_t>(get_be32(header + OPH_DATA_LENGTH));
        // The header check has bounded both lengths by the file size, so a damaged header cannot
        // ask for more memory than the file is long. It also ensured op_len > 95, which the copy
        // and the subtraction below need.
        out.op.resize(op_len);
        out.data.resize(data_len);
        std::memcpy(out.op.data(), header, OPH_SIZE);
        // The header has already been consumed, so reading goes on at byte 95, and the data area
        // follows without a seek. A file that shrank since fstat ends here as too short.
        if (!read_all(fd, out.op.data() + OPH_SIZE, op_len - OPH_SIZE) ||
            (data_len && !read_all(fd, out.data.data(), data_len))) {
            status = OPFILE_SHORT;
            out.op.clear();
            out.data.clear();
        }
    }
    return status;  // the handle closes the file and keeps errno
}

int op_file_write(const char* path, unsigned char* op, uint32_t op_len, const unsigned char* data,
                  uint32_t data_len, const char* temp, op_write_report* report) {
    op_write_report local;
    op_write_report& r = report ? *report : local;
    r = op_write_report{};
    uint32_t op_rounded = op_round(op_len), data_rounded = op_round(data_len);
    // This changes the caller's buffer, which must hold a full header. An op_len of 101 is stored
    // as 104, and three zero bytes follow the area in the file.
    put_be32(op + OPH_OP_LENGTH, static_cast<int32_t>(op_rounded));
    put_be32(op + OPH_DATA_LENGTH, static_cast<int32_t>(data_rounded));

    // The error number arrives by value and is put back into errno last, so cleanup calls made
    // before this cannot hide the cause.
    auto failed = [&](int step, int err) {
        r.step = step;
        r.error = err;
        errno = err;
        return OPFILE_WRITE;
    };
    std::string work;
    unique_fd file;
    if (temp) {
        work = temp;
        // A missing old work file is the normal case and not an error.
        if (::unlink(temp) != 0 && errno != ENOENT) return failed(OPW_REMOVE, errno);
        // A new file only: whatever was planted under the name after the unlink (a symbolic
        // link above all) is never followed or written into.
        file.reset(::open(temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    } else {
        // mkstemp replaces the X characters in place, so work then holds the real name for the
        // rename. The file stands beside the target because rename cannot cross file systems; a
        // temp given by the caller has to meet the same condition.
        work = std::string(path) + ".XXXXXX";
        file.reset(mkstemp(work.data()));
    }
    if (!file) return failed(OPW_CREATE, errno);
    int fd = file.get();

    // Padding is at most 7 bytes for each area, so this block of 8 always suffices.
    static const unsigned char zeros[OP_ROUND] = {};
    int step = OPW_NONE, err = 0;
    if (!write_all(fd, op, op_len, r.bytes) || !write_all(fd, zeros, op_rounded - op_len, r.bytes)) {
        step = OPW_OP_AREA;
    } else if ((data_len && !write_all(fd, data, data_len, r.bytes)) ||
               !write_all(fd, zeros, data_rounded - data_len, r.bytes)) {
        step = OPW_DATA_AREA;
    } else if (!temp) {
        // mkstemp makes the file private; a table is read by every user of the program.
        mode_t mask = umask(0);
        // umask gives the old mask only by setting a new one, so the second call restores it. With
        // a mask of 022 the table gets mode 0644.
        umask(mask);
        if (fchmod(fd, 0666 & ~mask) != 0) step = OPW_CREATE;
    }
    // Saved before the close, which may change errno. A close failure is recorded only when no
    // earlier step failed, so the report names the first cause.
    if (step) err = errno;
    if (file.close() != 0 && !step) {
        step = OPW_CLOSE;
        err = errno;
    }
    if (!step && std::rename(work.c_str(), path) != 0) {
        step = OPW_RENAME;
        err = errno;
    }
    if (step) {
        ::unlink(work.c_str());
        return failed(step, err);
    }
    return OPFILE_OK;
}

const char* op_file_status_text(int status) {
    switch (status) {
        case OPFILE_OK: return "ok";
        case OPFILE_OPEN: return "cannot be opened";
        case OPFILE_SHORT: return "file is too short";
        case OPFILE_MAGIC: return "not an operations table";
        case OPFILE_LENGTH: return "operation area too short";
        case OPFILE_VERSION: return "Op. table version incorrect - recompile";
        case OPFILE_WRITE: return "cannot be written";
    }
    return "unknown status";
}
