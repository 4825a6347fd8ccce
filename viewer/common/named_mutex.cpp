#include "viewer/common/named_mutex.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// A folder of our own: made 0700, owned by us and not a link.
bool own_dir(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    return true;
}

// Lock file name: the mutex name with '/' (not allowed in a file name) as '_'.
std::string file_name(const std::string& name) {
    std::string f = name;
    for (char& c : f)
        if (c == '/' || c == '\0') c = '_';
    return f + ".lock";
}
}  // namespace

std::string nm_lock_dir() {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    if (run && *run) {
        base = run;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        base = std::string(tmp && *tmp ? tmp : "/tmp") + "/talvex-run-" + std::to_string(geteuid());
        if (!own_dir(base)) return std::string();
    }
    std::string dir = base + "/talvex";
    return own_dir(dir) ? dir : std::string();
}

named_mutex::named_mutex(const std::string& name) : name_(name.substr(0, 511)) {}

named_mutex::~named_mutex() { unlock(); }

nm_wait named_mutex::lock(int ms, std::string* error_text) {
    if (name_.empty() || fd_ >= 0) return nm_wait::obtained;
    auto fail = [&](const char* what) {
        if (error_text) *error_text = std::string(what) + " " + name_ + ": " + std::strerror(errno);
        return nm_wait::error;
    };
    std::string dir = nm_lock_dir();
    if (dir.empty()) return fail("Can't make the lock folder of");
    int fd = open((dir + "/" + file_name(name_)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail("Can't open the lock of");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return nm_wait::obtained;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            nm_wait r = fail("Can't lock");
            close(fd);
            return r;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(fd);
    return nm_wait::timed_out;
}

void named_mutex::unlock() {
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}
