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

std::vector<std::unique_ptr<source_file>> files;
std::string pushback;  // read from the back
bool last_from_pushback = false;

std::FILE* open_plain(const std::string& path, int& err) {
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
        err = errno;
        return nullptr;
    }
    struct stat st;
    if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(fp);
        err = EISDIR;
        return nullptr;
    }
    return fp;
}

}  // namespace

source_file::source_file(std::FILE* fp, std::string n, size_t base)
    : name(std::move(n)), cond_base(base), fp_(fp) {}

source_file::~source_file() {
    if (fp_) std::fclose(fp_);
}

int source_file::read_raw() {
    if (ended_) return 0;
    for (;;) {
        int c = std::getc(fp_);
        if (c == '\r') continue;
        if (c == EOF || c == 0) {
            ended_ = true;
            return 0;
        }
        return c;
    }
}

int source_file::next_raw() {
    if (peeked_ >= 0) {
        int c = peeked_;
        peeked_ = -1;
        return c;
    }
    return read_raw();
}

int source_file::peek_raw() {
    if (peeked_ < 0) {
        int c = read_raw();
        if (c == 0) return 0;
        peeked_ = c;
    }
    return peeked_;
}

std::FILE* open_source(std::string& path, int& err) {
    std::FILE* fp = open_plain(path, err);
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
}

bool in_pop_file() {
    if (files.size() <= 1) return false;
    files.pop_back();
    return true;
}

source_file& in_cur() { return *files.back(); }

size_t in_include_depth() { return files.empty() ? 0 : files.size() - 1; }

int in_get() {
    if (!pushback.empty()) {
        int c = static_cast<unsigned char>(pushback.back());
        pushback.pop_back();
        last_from_pushback = true;
        return c;
    }
    last_from_pushback = false;
    source_file& f = *files.back();
    int c = f.next_raw();
    if (c == 0) return 0;
    if (f.pending_nl) {
        f.line = line_plus(f.line, 1);
        f.pending_nl = false;
    }
    if (is_line_end(c)) f.pending_nl = true;
    return c;
}

int in_peek() {
    if (!pushback.empty()) return static_cast<unsigned char>(pushback.back());
    return files.back()->peek_raw();
}

bool in_last_from_pushback() { return last_from_pushback; }

bool in_pushback_empty() { return pushback.empty(); }

void in_unget(const std::string& text) {
    if (pushback.size() + text.size() > pushback_capacity) fatal("too many characters pushed back");
    pushback.append(text.rbegin(), text.rend());
}

int in_next_line() {
    const source_file& f = *files.back();
    return line_plus(f.line, f.pending_nl ? 1 : 0);
}
