/*
 * Supplies characters from two places: text pushed back, which comes first, and the file on top of
 * the include stack. in_detail::current repeats files.back() for the inline readers in the header,
 * so pushing and popping a file must both update it. Line counting lags by one step: a line end
 * sets pending_nl, and the number goes up when the next character is taken.
 */
#include "tools/tvxmacro/input.h"

#include "tools/tvxmacro/report.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr size_t pushback_capacity = 8192;
constexpr size_t read_block = 65536;

// Held by pointer so that a source_file keeps its address when the vector grows; current and
// references from in_cur rely on that.
std::vector<std::unique_ptr<source_file>> files;

std::FILE* open_plain(const std::string& path, int& err) {
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
        err = errno;
        return nullptr;
    }
    struct stat st;
    // Opening a directory for reading can succeed, so it is turned away here with EISDIR.
    if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(fp);
        err = EISDIR;
        return nullptr;
    }
    return fp;
}

}  // namespace

namespace in_detail {
std::string pushback;
bool last_from_pushback = false;
source_file* current = nullptr;

int get_pushed() {
    // The store must not be empty. The cast keeps bytes above 127 positive.
    int c = static_cast<unsigned char>(pushback.back());
    pushback.pop_back();
    last_from_pushback = true;
    return c;
}
}  // namespace in_detail

using namespace in_detail;

source_file::source_file(std::FILE* fp, std::string n, size_t base)
    : name(std::move(n)), cond_base(base), fp_(fp) {}

source_file::~source_file() {
    if (fp_) std::fclose(fp_);
}

// Past carriage returns, reading the next block when the buffer is used up: false at the end of
// the input (the end of the file, a read error or a NUL byte).
bool source_file::fill() {
    for (;;) {
        // Once set, ended_ stays set, so later reads keep giving 0 even if bytes follow a NUL.
        if (ended_) return false;
        while (pos_ < end_ && *pos_ == '\r') ++pos_;
        if (pos_ < end_) {
            if (*pos_ != 0) return true;
            ended_ = true;
            return false;
        }
        if (!buf_) buf_ = std::make_unique<unsigned char[]>(read_block);
        size_t n = std::fread(buf_.get(), 1, read_block, fp_);
        if (n == 0) {
            ended_ = true;
            return false;
        }
        pos_ = buf_.get();
        end_ = pos_ + n;
    }
}

int source_file::next_slow() { return fill() ? *pos_++ : 0; }

int source_file::peek_slow() { return fill() ? *pos_ : 0; }

std::FILE* open_source(std::string& path, int& err) {
    std::FILE* fp = open_plain(path, err);
    // Only a missing file is searched for. If "inc/Defs.H" is missing and the folder holds
    // "defs.h", path becomes "inc/defs.h". When the search fails, path is unchanged and err is
    // still ENOENT, as the second attempt has its own err2.
    if (fp || err != ENOENT) return fp;
    size_t cut = path.rfind('/');
    std::string dir = cut == std::string::npos ? "" : path.substr(0, cut + 1);
    std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
    if (base.empty()) return nullptr;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return nullptr;
    std::string found;
    while (struct dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, base.c_str()) == 0) {
            found = dir + e->d_name;
            break;
        }
    }
    closedir(d);
    if (found.empty()) return nullptr;
    int err2 = 0;
    fp = open_plain(found, err2);
    if (fp) path = found;
    return fp;
}

void in_push_file(std::FILE* fp, const std::string& name, size_t cond_base) {
    auto f = std::make_unique<source_file>(fp, name, cond_base);
    size_t cut = name.rfind('/');
    f->dir = cut == std::string::npos ? "" : name.substr(0, cut + 1);
    files.push_back(std::move(f));
    current = files.back().get();
}

bool in_pop_file() {
    // The main source stays on the stack, so files.back() remains valid after the end of input.
    if (files.size() <= 1) return false;
    files.pop_back();
    current = files.back().get();
    return true;
}

source_file& in_cur() { return *files.back(); }

size_t in_include_depth() { return files.empty() ? 0 : files.size() - 1; }

size_t in_take(const unsigned char* classes, int top, char* out, size_t max) {
    size_t n = 0;
    while (n < max) {
        if (pushback.empty()) {
            // Bulk copying skips the line bookkeeping of in_get, so the first character of a line
            // must have been taken with in_get before.
            n += current->take(classes, top, out + n, max - n);
            if (n == max) break;
        }
        // Peeking also refills a used-up file buffer, after which the loop goes on.
        int c = in_peek();
        if (c == 0 || classes[c] == 0 || classes[c] > top) break;
        out[n++] = static_cast<char>(in_get());
    }
    return n;
}

void in_drop_to_line_end() {
    for (;;) {
        if (pushback.empty() && current->drop_to_line_end()) return;
        int c = in_peek();
        if (c == 0 || is_line_end(c)) return;
        in_get();
    }
}

bool in_whole_line(const unsigned char** start, size_t* length) {
    return pushback.empty() && current->whole_line(start, length);
}

void in_take_line(size_t length) {
    source_file& f = *current;
    f.skip(length);
    // Does for the whole line what in_get does for its first and last characters: counts the
    // previous line end, then marks this one as pending.
    if (f.pending_nl) f.line = line_plus(f.line, 1);
    f.pending_nl = true;
    last_from_pushback = false;
}

bool in_last_from_pushback() { return last_from_pushback; }

bool in_pushback_empty() { return pushback.empty(); }

void in_unget(const std::string& text) {
    if (pushback.size() + text.size() > pushback_capacity) fatal("too many characters pushed back");
    // Stored reversed because reading is from the back: "abc" is kept as "cba". Text pushed later
    // is read before what was left.
    pushback.append(text.rbegin(), text.rend());
}

int in_next_line() {
    const source_file& f = *files.back();
    return line_plus(f.line, f.pending_nl ? 1 : 0);
}
