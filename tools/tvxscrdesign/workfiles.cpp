// The painter's work files. Files are replaced only by renaming a complete, flushed copy over
// them, so an interrupted write never leaves a cut file; temporary files are made new and
// private (mkstemp) under a prefix that says what they hold.
#include "foundation/memory.h"
#include "tools/tvxscrdesign/workfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "foundation/catalogue.h"
#include "tools/tvxscrdesign/loader.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/sorter.h"

namespace painter {

object_split split;

namespace {

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

// Copies the open file `in` to `out` in pieces.
bool copy_fd(int in, int out) {
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(in, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) return true;
        if (!write_all(out, buf, size_t(r))) return false;
    }
}

// Writes what `fill` puts into a new file beside the target, flushes it and renames it over
// the target (with the target's permissions when it exists).
template <class F>
bool replace_with(const std::string& target, F fill) {
    std::string tmp = folder_of(target) + "/.tvxsaveXXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
    bool ok = fill(fd) && fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        errno = err;
        return false;
    }
    int dir = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return true;
}

void report(const std::string& text) {
    if (painter_out.error) painter_out.error(text.c_str());
}

std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* format, ...) {
    char text[2048];
    TVX_FORMAT_ARGS(text, format);
    return text;
}

void remove_file(const std::string& path) {
    if (path.empty()) return;
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        report(fmt("%s '%s' - %s %d", msg_text(19123), path.c_str(), msg_text(19124), errno));
}

}  // namespace

std::string temp_folder() {
    const char* t = std::getenv("TEMP");
    std::string dir = t && *t ? t : "/tmp";
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

int make_temp_file(const char* prefix, std::string* path) {
    std::string name = temp_folder() + prefix + "XXXXXX";
    int fd = mkstemp(name.data());  // created new, mode 0600
    if (fd >= 0) *path = name;
    return fd;
}

std::string work_copy_name(const std::string& source) { return source.substr(0, source.size() - 4) + ".pnt"; }

bool replace_file(const std::string& target, const std::string& from) {
    int in = ::open(from.c_str(), O_RDONLY);
    if (in < 0) return false;
    bool ok = replace_with(target, [&](int out) { return copy_fd(in, out); });
    int err = errno;
    ::close(in);
    errno = err;
    return ok;
}

bool replace_file_text(const std::string& target, const std::string& text) {
    return replace_with(target, [&](int out) { return write_all(out, text.data(), text.size()); });
}

bool make_work_copy(const std::string& source, const std::string& work) {
    int in = ::open(source.c_str(), O_RDONLY);
    if (in < 0) {
        report(fmt("%s '%s'", msg_text(19140), source.c_str()));
        return false;
    }
    // The copy is made complete under a new name and linked in as the work copy only when no
    // file of that name exists: a work copy left by an earlier run may hold changes that are in
    // no other file, and it is never overwritten.
    std::string tmp = folder_of(work) + "/.tvxworkXXXXXX";
    int out = mkstemp(tmp.data());
    bool ok = out >= 0 && copy_fd(in, out) && fsync(out) == 0;
    if (out >= 0) ok = ::close(out) == 0 && ok;
    ::close(in);
    ok = ok && ::link(tmp.c_str(), work.c_str()) == 0;
    if (out >= 0) unlink(tmp.c_str());
    if (!ok) {
        report(fmt("%s - '%s' %s", msg_text(19138), work.c_str(), msg_text(19139)));
        return false;
    }
    return true;
}

bool save_work_copy(const std::string& work, const std::string& source) {
    if (::access(work.c_str(), R_OK) != 0) {
        report(fmt("%s '%s'", msg_text(19141), work.c_str()));
        return false;
    }
    if (!replace_file(source, work)) {
        // The source stays as it was; the changes are still in the work copy, which is kept.
        report(fmt("%s '%s' - '%s' %s", msg_text(19138), source.c_str(), work.c_str(), msg_text(19139)));
        return false;
    }
    remove_file(work);
    return true;
}

bool begin_object_text(const std::string& work, int index) {
    discard_object_text();
    split.work = work;
    split.rebuild_needed = false;
    if (index < 0 || index >= int(pm.objects.size())) return false;
    split.fd = make_temp_file("P2", &split.p2);
    if (split.fd < 0) {
        report(msg_text(19128));
        return false;
    }
    std::ifstream in(work, std::ios::binary);
    int first = pm.objects[size_t(index)].line;
    std::string before, line;
    int n = 1;
    for (; n < first && std::getline(in, line); ++n) before += line + "\n";
    if (!in || n < first || !write_all(split.fd, before.data(), before.size())) {
        report(msg_text(19130));
        discard_object_text();
        return false;
    }
    in.close();
    // The object's own lines (the loader refuses a line that is too long).
    if (!load_object_text(work, index)) {
        discard_object_text();
        return false;
    }
    split.after_line = index + 1 < int(pm.objects.size()) ? pm.objects[size_t(index) + 1].line : 0;
    return true;
}

bool update_object_text(int mode, int sort_key) {
    if (split.fd < 0) return false;
    std::string text;
    if (mode == 2 || mode == 3) text = sorted_object_text(mode, sort_key);
    else
        for (const std::string& l : pm.src_lines) text += l;
    if (split.after_line > 0) {
        std::ifstream in(split.work, std::ios::binary);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (n >= split.after_line) text += line + "\n";
    }
    bool ok = write_all(split.fd, text.data(), text.size()) && fsync(split.fd) == 0;
    ::close(split.fd);
    split.fd = -1;
    if (!ok || !replace_file(split.work, split.p2)) {
        report(fmt("%s - '%s' %s", msg_text(19138), split.work.c_str(), msg_text(19139)));
        remove_file(split.p2);
        split.p2.clear();
        return false;
    }
    remove_file(split.p2);
    split.p2.clear();
    if (split.rebuild_needed) {
        painter_status(msg_text(19144));
        scan_file(split.work);
        painter_status("");
        split.rebuild_needed = false;
    }
    return true;
}

void discard_object_text() {
    if (split.fd >= 0) ::close(split.fd);
    split.fd = -1;
    remove_file(split.p2);
    split.p2.clear();
}

void remove_work_files() {
    discard_object_text();
    remove_file(split.p5);
    split.p5.clear();
}

}  // namespace painter
