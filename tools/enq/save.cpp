// Saving a definition: a temporary file in the same folder, flushed, then renamed over the old
// file. A failure at any step leaves the old file untouched and is reported.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "tools/enq/writer.h"

namespace {

std::string reason(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

}  // namespace

int enq_write_file(const std::string& path, const std::string& text, std::string* why) {
    // Write beside the real file, so that a link keeps pointing at the definition.
    std::string target = path;
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real)) target = real;
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    mode_t mode;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::string tmp = dir + "/." + base + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        if (why) *why = reason("create");
        return -1;
    }
    auto fail = [&](const char* step) {
        if (why) *why = reason(step);
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return -1;
    };
    if (::fchmod(fd, mode) != 0) return fail("chmod");
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return fail("write");
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("fsync");
    int c = ::close(fd);
    fd = -1;
    if (c != 0) return fail("close");
    if (::rename(tmp.c_str(), target.c_str()) != 0) return fail("rename");
    // The rename itself is made durable with the folder.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

int enq_save(query_def& q, enq_diag& diag, bool comment_mode) {
    std::string text = enq_write_text(q, comment_mode);
    std::string why;
    if (enq_write_file(q.file_name, text, &why) != 0) {
        enq_message m;
        m.number = EM_CANT_OVERWRITE;
        m.token = q.file_name + " (" + why + ")";
        m.file = q.file_name;
        m.box = diag.error_mode < 0;
        diag.messages.push_back(m);
        if (diag.sink) diag.sink(m);
        q.modified = true;
        return -1;
    }
    q.modified = false;
    return 0;
}
