// Local spool-file and directory operations, and their forwarding to the file server.
#include "spooler/spool_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/io.h"
#include "files/srv.h"
#include "foundation/dirsearch.h"
#include "foundation/iserrno.h"
#include "foundation/signals.h"
#include "platform/fd/unique_fd.h"

// Runs the spool file and directory operations either on this machine or, through srv_call, on the
// file server, chosen anew for each call from the flags and remote_reports. Callers use the same
// operation codes either way and get file details back in the same byte layout. The file position
// travels in the shared position block rather than in an argument: saving puts it there and
// restoring takes it from there, so a caller sets or keeps that word between the two. Failures
// found here return -1 with the reason in iserrno.
int remote_reports = 0;
int report_srv_slot = 0;

int32_t spool_pos_word() {
    int32_t v;
    // Copied bytewise, so the word needs no particular alignment inside the block.
    std::memcpy(&v, pos_block + PB_OFFSET, sizeof v);
    return v;
}

void set_spool_pos_word(int32_t offset) { std::memcpy(pos_block + PB_OFFSET, &offset, sizeof offset); }

namespace {

// A slot in the flags forwards the call even while remote_reports is 0; the local flag overrides
// both.
bool forwards(int flags) { return (remote_reports || (flags & IOF_SLOT)) && !(flags & IOF_LOCAL); }

int with_slot(int flags) {
    if (flags & IOF_SLOT) return flags;
    // Stored one higher than its number, so slot 0 gives 1 << 28 and differs from flags that name
    // no slot. A slot the caller gave is kept.
    return flags | ((report_srv_slot + 1) << 28);
}

void put16(unsigned char* p, int v) {
    // Only the low 16 bits are kept: an owner number of 70000 is stored as 4464.
    int16_t s = int16_t(v);
    std::memcpy(p, &s, 2);
}
void put32(unsigned char* p, int32_t v) { std::memcpy(p, &v, 4); }

int remote_call(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
                unsigned char* desc, int extra);

// Only operation 13 changes the position word, as locally: the position blocks of other
// replies are not kept.
int remote_binary(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
                  unsigned char* desc, int extra) {
    if (op == IO_SAVE_POS) return remote_call(op, flags, handle, buffer, length, keys, key_no, desc, extra);
    unsigned char saved[PB_SIZE];
    std::memcpy(saved, pos_block, PB_SIZE);
    int r = remote_call(op, flags, handle, buffer, length, keys, key_no, desc, extra);
    // Put back whether or not the call succeeded.
    std::memcpy(pos_block, saved, PB_SIZE);
    return r;
}

int remote_call(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
                unsigned char* desc, int extra) {
    flags = with_slot(flags);
    if (op == IO_READ) {
        // The server reads as many bytes as the key word asks for.
        return srv_call('B', op, flags, handle, buffer, length, nullptr, length, desc, 0);
    }
    if (op == IO_INFO) {
        if (!buffer) {
            iserrno = ISE_BAD_ARG;
            return -1;
        }
        srv_file_status st{};
        int r = srv_call('B', op, flags, handle, &st, sizeof st, nullptr, -1, desc, 0);
        if (r < 0) return r;
        auto* out = static_cast<unsigned char*>(buffer);
        // The result takes SFS_SIZE bytes whatever length says, so the caller's buffer must have
        // that room. Clearing it first also supplies the zero that ends the name.
        std::memset(out, 0, SFS_SIZE);
        put16(out + SFS_OWNER, st.word[0]);
        put16(out + SFS_GROUP, st.word[1]);
        put16(out + SFS_MODE, st.word[2]);
        put32(out + SFS_MTIME, st.time);
        put32(out + SFS_BYTES, st.size);
        // The bounded length allows for a name that fills its field without a terminating zero.
        size_t n = strnlen(st.text, sizeof st.text);
        if (n > size_t(SFS_NAME_SIZE - 1)) n = SFS_NAME_SIZE - 1;
        std::memcpy(out + SFS_NAME, st.text, n);
        return r;
    }
    return srv_call('B', op, flags, handle, buffer, length, keys, key_no, desc, extra);
}

int local_binary(int op, int flags, int handle, void* buffer, int length) {
    // Cleared so that the end of the function can tell whether an operation set its own reason; if
    // it did not, errno is used. The result starts as -1, so a case that breaks out early counts
    // as failed.
    iserrno = 0;
    errno = 0;
    int r = -1;
    switch (op) {
    case IO_OPEN: {
        const char* path = static_cast<const char*>(buffer);
        if (!path) {
            iserrno = ISE_BAD_ARG;
            break;
        }
        // The path comes in buffer and the new descriptor is the result. A missing file is not
        // created, and the descriptor is not passed on to programs started with exec.
        r = ::open(path, ((flags & IOF_READ_ONLY) ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        break;
    }
    case IO_CLOSE: r = ::close(handle) == 0 ? 0 : -1; break;
    case IO_POSITION: r = lseek(handle, 0, SEEK_SET) == 0 ? 0 : -1; break;
    case IO_READ: {
        if (length < 0 || (!buffer && length > 0)) {
            iserrno = ISE_BAD_ARG;
            break;
        }
        ssize_t n;
        // A read interrupted by a signal before any data arrived is repeated. The result may be
        // less than length, and 0 means the end of the file.
        do n = ::read(handle, buffer, size_t(length));
        while (n < 0 && errno == EINTR);
        r = n < 0 ? -1 : int(n);
        break;
    }
    case IO_WRITE: {
        if (length < 0 || (!buffer && length > 0)) {
            iserrno = ISE_BAD_ARG;
            break;
        }
        // Unlike a read, a write returns 0 for success and not the number of bytes.
        r = write_all(handle, buffer, size_t(length)) ? 0 : -1;
        break;
    }
    case IO_ERASE:
        if (!buffer) {
            iserrno = ISE_BAD_ARG;
            break;
        }
        r = ::unlink(static_cast<const char*>(buffer)) == 0 ? 0 : -1;
        break;
    case IO_INFO: {
        struct stat st;
        if (!buffer) {
            iserrno = ISE_BAD_ARG;
            break;
        }
        if (fstat(handle, &st) != 0) break;
        auto* out = static_cast<unsigned char*>(buffer);
        // The fields not filled below, the name among them, stay zero here; only the server's
        // reply brings a name.
        std::memset(out, 0, SFS_SIZE);
        put16(out + SFS_OWNER, int(st.st_uid));
        put16(out + SFS_GROUP, int(st.st_gid));
        put16(out + SFS_MODE, int(st.st_mode));
        put32(out + SFS_MTIME, int32_t(st.st_mtime));
        put32(out + SFS_BYTES, int32_t(st.st_size));
        r = 0;
        break;
    }
    case IO_SAVE_POS: {
        off_t at = lseek(handle, 0, SEEK_CUR);
        // On failure the word becomes 0, the start of the file, and the result is -1.
        set_spool_pos_word(at < 0 ? 0 : int32_t(at));
        r = at < 0 ? -1 : 0;
        break;
    }
    case IO_RESTORE_POS: {
        off_t want = spool_pos_word();
        // Seeking beyond the end of a file succeeds, so a result of 0 does not prove that there is
        // data at the position.
        r = lseek(handle, want, SEEK_SET) == want ? 0 : -1;
        break;
    }
    case IO_EXISTS: {
        struct stat st;
        if (!buffer) {
            iserrno = ISE_BAD_ARG;
            break;
        }
        r = ::stat(static_cast<const char*>(buffer), &st) == 0 ? 0 : -1;
        if (r < 0) iserrno = errno;
        break;
    }
    default: iserrno = ISE_BAD_ARG; return -1;
    }
    if (r < 0 && iserrno == 0) iserrno = errno;
    return r;
}

}  // namespace

int io_binary(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
              unsigned char* desc, int extra) {
    if (forwards(flags)) return remote_binary(op, flags, handle, buffer, length, keys, key_no, desc, extra);
    // Signals are held only around the local operation. The release below must be reached after
    // each hold, so do not return between the two.
    sig_hold();
    int r = local_binary(op, flags, handle, buffer, length);
    sig_release();
    return r;
}

int io_dir(int op, int flags, int handle, void* buffer, int length) {
    if (forwards(flags)) {
        flags = with_slot(flags);
        switch (op) {
        case IO_OPEN:
        case IO_CLOSE: return srv_call('X', op, flags, handle, buffer, length, nullptr, 0, nullptr, 0);
        case IO_READ:  // the key word carries the room for the name
            // The length is passed twice, as the buffer's size and in the key word.
            return srv_call('X', op, flags | IOF_NEXT, handle, buffer, length, nullptr, length, nullptr, 0);
        default: break;
        }
        iserrno = ISE_BAD_ARG;
        return -1;
    }
    errno = 0;
    switch (op) {
    case IO_OPEN: {
        if (!buffer) break;
        std::string text(static_cast<const char*>(buffer));
        if (text.size() > 518) text.resize(518);
        // Splits at the last separator of either kind: "spool/AB*" searches "spool" for "AB*", and
        // "AB*" alone searches the working directory. For "/AB*" the directory part is empty and
        // becomes "/".
        size_t cut = text.find_last_of("/\\");
        std::string dir = cut == std::string::npos ? "." : text.substr(0, cut);
        std::string pattern = cut == std::string::npos ? text : text.substr(cut + 1);
        if (dir.empty()) dir.assign(1, '/');
        if (dir.size() > 259) dir.resize(259);
        if (pattern.size() > 259) pattern.resize(259);
        return dir_search_begin(dir.c_str(), pattern.c_str());
    }
    case IO_CLOSE: dir_search_close(); return 0;
    case IO_READ: {
        // Needs room for at least the terminating zero; a longer name is cut to length - 1
        // characters.
        if (!buffer || length < 1) break;
        const char* name = dir_search_read();
        // No further name: -1 is returned without setting iserrno here, unlike the bad-argument
        // exit below.
        if (!name) return -1;
        std::snprintf(static_cast<char*>(buffer), size_t(length), "%s", name);
        return 0;
    }
    default: break;
    }
    // Reached for an unknown operation, a null buffer or a read without room.
    errno = ISE_BAD_ARG;
    iserrno = ISE_BAD_ARG;
    return -1;
}
