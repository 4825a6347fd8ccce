/*
 * Collects output characters in one block and writes it to the file descriptor whenever it fills,
 * while counting the column to enforce the line limit. Text enters through out_char, out_text or
 * out_line, and markers go past the column count. All state is global, so one output is open at a
 * time: out_open comes first and out_close last. After a write error, failed stays set and further
 * output is dropped.
 */
#include "tools/tvxmacro/output.h"

#include "tools/tvxmacro/report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t block_size = 512;
constexpr int max_line = 1024;

int fd = -1;
bool console = false;
bool failed = false;
bool markers = true;
std::string final_path, temp_path;
char block[block_size];
// Stays below block_size between calls: whoever fills the last byte calls write_block at once, so
// put() can store without a check.
size_t used = 0;
int column = 0;
bool overflow_told = false;

void write_block() {
    size_t done = 0;
    while (done < used && !failed) {
        ssize_t n = ::write(fd, block + done, used - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Both are set before fatal(), because report() flushes the console output first and
            // would otherwise come back here with the same block.
            failed = true;
            used = 0;
            fatal(format_text("Error writing to temp file (errno=%d)", errno));
        }
        // A write may take only part: after 200 of 512 bytes the next one starts at 200 with 312
        // left.
        done += static_cast<size_t>(n);
    }
    used = 0;
}

void put(char c) {
    if (failed) return;
    block[used++] = c;
    if (used == block_size) write_block();
}

}  // namespace

bool out_open(const std::string& path, bool to_stdout) {
    console = to_stdout;
    if (console) {
        fd = 1;
        return true;
    }
    final_path = path;
    // A new or regular file is written beside its name and renamed into place; anything else
    // (a device such as /dev/null, a symbolic link) is written through as it is.
    struct stat st;
    // lstat looks at the link itself, so a symbolic link is opened and written through; a rename
    // would replace the link by a file.
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        temp_path.clear();
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    } else {
        temp_path = path + ".XXXXXX";
        fd = mkstemp(temp_path.data());
    }
    if (fd < 0) {
        std::printf("can't creat %s\n", path.c_str());
        return false;
    }
    return true;
}

void out_set_markers(bool on) { markers = on; }

void out_char(int c) {
    if (c == '\n') {
        column = 0;
        overflow_told = false;
        put('\n');
        return;
    }
    // Characters past the limit are dropped and reported once per line; the flag is cleared at the
    // next line end.
    if (column >= max_line) {
        if (!overflow_told) {
            overflow_told = true;
            report("line overflow");
        }
        return;
    }
    ++column;
    put(static_cast<char>(c));
}

void out_text(const std::string& text) {
    // Most texts are short pieces of a line that fit the line and the block: copied at once.
    size_t n = text.size();
    // The strict '<' leaves the block short of full, so no write is due here. If a line end turns
    // up, used has not moved yet and the slow loop overwrites what was copied.
    if (!failed && column + static_cast<int>(n) <= max_line && used + n < block_size) {
        size_t i = 0;
        for (; i < n && text[i] != '\n'; ++i) block[used + i] = text[i];
        if (i == n) {
            used += n;
            column += static_cast<int>(n);
            return;
        }
    }
    for (char c : text) out_char(static_cast<unsigned char>(c));
}

bool out_fits(size_t n) { return static_cast<size_t>(column) + n <= static_cast<size_t>(max_line); }

void out_line(const char* text, size_t n) {
    // There is no limit check here: the caller asks out_fits first.
    column += static_cast<int>(n);
    while (n > 0 && !failed) {
        size_t k = std::min(n, block_size - used);
        std::memcpy(block + used, text, k);
        used += k;
        text += k;
        n -= k;
        if (used == block_size) write_block();
    }
    out_char('\n');
}

void out_marker(int line, const std::string& file) {
    if (!markers) return;
    if (column != 0) out_char('\n');
    std::string m = "# " + std::to_string(line) + " \"" + file + "\"\n";
    for (char c : m) put(c);
}

int out_column() { return column; }

void out_flush_console() {
    if (console && used > 0) write_block();
}

bool out_close() {
    if (fd < 0) return true;
    if (used > 0 && !failed) {
        // The failure was already reported and is kept in failed, so the result below still tells
        // of it.
        try {
            write_block();
        } catch (const macro_fatal&) {
        }
    }
    if (console) {
        fd = -1;
        return !failed;
    }
    if (temp_path.empty()) {
        bool closed = ::close(fd) == 0;
        fd = -1;
        return closed && !failed;
    }
    // The mask can only be read by setting it, so it is put back at once. mkstemp makes the file
    // private to its owner; this gives it the usual mode, such as 0644 under mask 022.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    ::close(fd);
    fd = -1;
    if (std::rename(temp_path.c_str(), final_path.c_str()) != 0) {
        std::printf("can't creat %s\n", final_path.c_str());
        std::remove(temp_path.c_str());
        return false;
    }
    return !failed;
}
