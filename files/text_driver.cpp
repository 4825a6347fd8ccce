// File types T, t, E and P: text files with one record per line, ended by carriage return and
// line feed. T trims trailing blanks on writing and pads with blanks on reading; t keeps them;
// E and P convert between the object's record and a line of separated or quoted values.
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "files/io.h"
#include "files/lib_services.h"
#include "files/local_io.h"
#include "files/text_lines.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"

namespace {

[[noreturn]] void no_conversion() { fatal_msg("Internal error - no record conversion for E and P files"); }

text_line_conv lines = {
    [](unsigned char*, char*, int) { no_conversion(); },
    [](unsigned char*, const char*, int) { no_conversion(); },
    [](const unsigned char*) -> int { no_conversion(); },
    [](const unsigned char*) -> int { no_conversion(); },
    nullptr,
};

// The record from a line of the kind (E or P).
void line_to_rec(int kind, void* record, char* line, int n) {
    if (kind == 'E')
        lines.from_delimited(static_cast<unsigned char*>(record), line, n);
    else
        lines.from_quoted(static_cast<unsigned char*>(record), line, n);
}

// The line of the record (E or P), left in lines.line; its length.
int rec_to_line(int kind, const void* record) {
    auto rec = static_cast<const unsigned char*>(record);
    return kind == 'E' ? lines.to_delimited(rec) : lines.to_quoted(rec);
}

enum : int { CHUNK_MAX = 1024, LINE_MAX_E = 4096 };

// Reads one line by the mode into out (at most max characters kept, carriage returns dropped);
// the number of characters, or -1 with iserrno 110.
int read_line(int fd, int mode, char* out, int max) {
    if (mode & IOF_FIRST) {
        lseek(fd, 0, SEEK_SET);
        mode = IOF_NEXT;
    } else if (mode & IOF_LAST) {
        lseek(fd, 0, SEEK_END);
        mode = IOF_CURRENT;
    }
    char buf[CHUNK_MAX];
    if (mode & (IOF_PREV | IOF_CURRENT)) {
        off_t off = io_tell(fd);
        off_t size = io_size(fd);
        int count = (mode & IOF_PREV) ? 2 : 1;
        if (size < off) {
            off = size;
            count--;
        }
        if (count == 0) return io_fail(ISE_END);
        // An unterminated last line ends at the end of the file as if a line feed stood there.
        int seen = 0;
        if (off == size && size > 0) {
            char last;
            if (pread(fd, &last, 1, size - 1) == 1 && last != '\n') seen = 1;
        }
        long chunk = long(max + 2) * count;
        if (chunk > long(CHUNK_MAX)) chunk = long(CHUNK_MAX);
        off_t pos = off, start = -1;
        while (pos > 0 && start < 0) {
            long n = pos < chunk ? long(pos) : chunk;
            if (pread(fd, buf, n, pos - n) != n) return io_fail(ISE_END);
            for (long i = n - 1; i >= 0; i--) {
                if (buf[i] == '\n' && ++seen == count + 1) {
                    start = pos - n + i + 1;
                    break;
                }
            }
            pos -= n;
        }
        if (start < 0) {
            if ((mode & IOF_PREV) && seen < count) return io_fail(ISE_END);
            start = 0;
        }
        lseek(fd, start, SEEK_SET);
    } else if (!(mode & IOF_NEXT)) {
        return io_fail(ISE_END);
    }

    off_t line_start = io_tell(fd);
    long chunk = long(max) + 2 > long(CHUNK_MAX) ? long(CHUNK_MAX) : long(max) + 2;
    int kept = 0;
    off_t consumed = 0;
    for (;;) {
        ssize_t r = read(fd, buf, chunk);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // A last line without a line feed is still a record.
            if (consumed == 0) {
                lseek(fd, 0, SEEK_END);
                return io_fail(ISE_END);
            }
            break;
        }
        long i = 0;
        for (; i < r; i++) {
            char c = buf[i];
            if (c == '\n') break;
            if (c != '\r' && kept < max) out[kept++] = c;
        }
        if (i < r) {
            consumed += i + 1;
            break;
        }
        consumed += r;
    }
    off_t after = line_start + consumed;
    lseek(fd, after, SEEK_SET);
    io_store_pos(after);
    return kept;
}

// Appends the bytes as one line; t keeps trailing blanks, the others drop blanks and NULs.
int write_line(int fd, const char* rec, int length, bool keep_blanks) {
    int n = length;
    if (!keep_blanks)
        while (n > 0 && (rec[n - 1] == ' ' || rec[n - 1] == '\0')) n--;
    off_t end = lseek(fd, 0, SEEK_END);
    // A file written by another tool may end without a line feed: end that line first so that
    // the new record does not run into it.
    if (end > 0) {
        char last;
        if (pread(fd, &last, 1, end - 1) == 1 && last != '\n' && write(fd, "\r\n", 2) != 2) return io_sys_fail();
    }
    std::vector<char> out(rec, rec + n);
    out.push_back('\r');
    out.push_back('\n');
    ssize_t w;
    do w = write(fd, out.data(), out.size());
    while (w < 0 && errno == EINTR);
    if (w != ssize_t(out.size())) return io_sys_fail();
    if (file_hooks_active()) file_hook_written(fd, 0, length, rec);
    return 0;
}

int text_local(int kind, int op, int flags, int handle, void* buffer, int length, int key_no) {
    sig_section hold;
    io_clear_errors();
    int mode = flags & IOF_MODES;
    bool conv = kind == 'E' || kind == 'P';
    switch (op) {
    case IO_OPEN: return io_open_path(static_cast<const char*>(buffer), flags, true);
    case IO_CLOSE: return close(handle) == 0 ? 0 : io_sys_fail();
    case IO_POSITION: {
        off_t to = 0;
        if (mode & (IOF_PREV | IOF_LAST | IOF_BEFORE)) to = io_size(handle) + 1;
        return lseek(handle, to, SEEK_SET) < 0 ? io_sys_fail() : 0;
    }
    case IO_READ: {
        if (!conv) {
            char* rec = static_cast<char*>(buffer);
            int n = read_line(handle, mode, rec, length);
            if (n < 0) return -1;
            memset(rec + n, ' ', length - n);
            return 0;
        }
        char line[LINE_MAX_E];
        int n = read_line(handle, mode, line, LINE_MAX_E - 1);
        if (n < 0) return -1;
        line[n] = '\0';
        line_to_rec(kind, buffer, line, n);
        return 0;
    }
    case IO_WRITE: {
        if (!conv) return write_line(handle, static_cast<const char*>(buffer), length, kind == 't');
        int n = rec_to_line(kind, buffer);
        return write_line(handle, reinterpret_cast<const char*>(lines.line), n, false);
    }
    case IO_RELEASE: return 0;
    case IO_ERASE: return io_erase_path(static_cast<const char*>(buffer));
    case IO_INFO: return io_info(handle, buffer, key_no, length, -1);
    default: return io_common_op(op, handle, buffer, length, 'T', io_sys_fail);
    }
}

int text_driver(int kind, int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
                unsigned char* desc, int field_list) {
    int r;
    bool conv = kind == 'E' || kind == 'P';
    if (!conv || !io_would_forward(flags) || (op != IO_READ && op != IO_WRITE)) {
        if (io_forward(conv ? 'E' : kind, op, flags, handle, buffer, length, keys, key_no, desc, field_list, &r))
            return r;
        return text_local(kind, op, flags, handle, buffer, length, key_no);
    }
    // E and P travel to a file server as lines with the letter E: the conversion always
    // happens here.
    if (op == IO_WRITE) {
        int n = rec_to_line(kind, buffer);
        if (io_forward('E', op, flags, handle, const_cast<unsigned char*>(lines.line), n, keys, key_no, desc, 0, &r))
            return r;
    } else {
        char line[LINE_MAX_E + 1];
        memset(line, 0, sizeof line);
        if (io_forward('E', op, flags, handle, line, LINE_MAX_E, keys, key_no, desc, 0, &r)) {
            if (r < 0) return r;
            int n = int(strnlen(line, LINE_MAX_E));
            line[n] = '\0';
            line_to_rec(kind, buffer, line, n);
            return r;
        }
    }
    return text_local(kind, op, flags, handle, buffer, length, key_no);
}

}  // namespace

int io_text(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
            unsigned char* desc, int field_list) {
    return text_driver('T', op, flags, handle, buffer, length, keys, key_no, desc, field_list);
}
int io_text_t(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
              unsigned char* desc, int field_list) {
    return text_driver('t', op, flags, handle, buffer, length, keys, key_no, desc, field_list);
}
int io_text_e(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
              unsigned char* desc, int field_list) {
    return text_driver('E', op, flags, handle, buffer, length, keys, key_no, desc, field_list);
}
int io_text_p(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
              unsigned char* desc, int field_list) {
    return text_driver('P', op, flags, handle, buffer, length, keys, key_no, desc, field_list);
}

void text_lines_install(const text_line_conv& conv) { lines = conv; }
