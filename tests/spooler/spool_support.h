// Helpers of the spooler's tests: fixture files with a given time and owner, a run in a child
// process as an unprivileged user, and a file server that serves the spooler's drivers B and X
// from a local folder.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/text_compare.h"
#include "tests/files/fake_server.h"

constexpr uid_t other_uid = 65534;

// Writes the file with this modification time.
inline void put_file(const std::string& path, const std::string& content, time_t mtime) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (::write(fd, content.data(), content.size()) < 0) {
    }
    ::close(fd);
    timespec t[2] = {{mtime, 0}, {mtime, 0}};
    utimensat(AT_FDCWD, path.c_str(), t, 0);
}

// Runs fn as the unprivileged user in a child process when the tests run as root (so that
// file modes hold), else here; its text result.
inline std::string run_unprivileged(const std::function<std::string()>& fn) {
    if (geteuid() != 0) return fn();
    int p[2];
    if (pipe(p) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        std::string out = setgid(other_uid) == 0 && setuid(other_uid) == 0 ? fn() : "setuid failed";
        if (write(p[1], out.data(), out.size()) < 0) {
        }
        _exit(0);
    }
    close(p[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(p[0]);
    int status;
    waitpid(pid, &status, 0);
    return out;
}

// The server side of the drivers B (spool files) and X (directory names), on the local files.
class spool_file_server {
public:
    spool_file_server()
        : server_([this](const wire_request& rq, wire_reply& rp) { return handle(rq, rp); }) {}
    const std::string& host() const { return server_.host(); }
    fake_server& wire() { return server_; }

private:
    static int be16_at(const bytes& b, size_t at) { return int16_t((b[at] << 8) | b[at + 1]); }
    static std::string text_of(const bytes& b) { return std::string(b.begin(), b.end()).c_str(); }

    bool handle(const wire_request& rq, wire_reply& rp) {
        switch (rq.op) {
        case IO_OPEN: {
            int letter = be16_at(rq.payload, 0);
            int plen = be16_at(rq.payload, 6);
            std::string path(rq.payload.begin() + 8, rq.payload.begin() + 8 + plen);
            if (letter == 'X') {
                size_t cut = path.find_last_of('/');
                std::string dir = cut == std::string::npos ? "." : path.substr(0, cut);
                std::string pattern = cut == std::string::npos ? path : path.substr(cut + 1);
                names_.clear();
                next_ = 0;
                DIR* d = opendir(dir.c_str());
                if (!d) return fail(rp);
                while (dirent* e = readdir(d))
                    if (e->d_name[0] != '.' && pattern_search(e->d_name, pattern.c_str())) names_.push_back(e->d_name);
                closedir(d);
                rp.result = 0;
                return true;
            }
            int fd = ::open(path.c_str(), (rq.word & IOF_READ_ONLY) ? O_RDONLY : O_RDWR);
            if (fd < 0) return fail(rp);
            rp.result = fd;
            return true;
        }
        case IO_CLOSE:
            if (rq.handle != 0) ::close(rq.handle);
            rp.result = 0;
            return true;
        case IO_READ: {
            rp.payload.assign(PB_SIZE, 0);
            if (rq.handle == 0) {
                if (next_ >= names_.size()) {
                    rp.result = -1;
                    rp.payload.clear();
                    return true;
                }
                std::string name = names_[next_++].substr(0, size_t(rq.key_no > 0 ? rq.key_no - 1 : 0));
                rp.payload.insert(rp.payload.end(), name.begin(), name.end());
                rp.payload.push_back(0);
                rp.result = 0;
                return true;
            }
            std::vector<char> buf(size_t(rq.key_no > 0 ? rq.key_no : 0));
            ssize_t n = ::read(rq.handle, buf.data(), buf.size());
            if (n < 0) return fail(rp);
            rp.payload.insert(rp.payload.end(), buf.begin(), buf.begin() + n);
            rp.result = int(n);
            return true;
        }
        case IO_SAVE_POS: {
            off_t at = lseek(rq.handle, 0, SEEK_CUR);
            int32_t v = int32_t(at);
            rp.payload.assign(PB_SIZE, 0);
            std::memcpy(rp.payload.data(), &v, sizeof v);
            rp.result = at < 0 ? -1 : 0;
            return true;
        }
        case IO_RESTORE_POS: {
            int32_t v = 0;
            if (rq.payload.size() >= 4) std::memcpy(&v, rq.payload.data(), sizeof v);
            rp.result = lseek(rq.handle, v, SEEK_SET) == v ? 0 : -1;
            return true;
        }
        case IO_POSITION: rp.result = lseek(rq.handle, 0, SEEK_SET) == 0 ? 0 : -1; return true;
        case IO_WRITE: {
            ssize_t n = ::write(rq.handle, rq.payload.data(), rq.payload.size());
            rp.result = n == ssize_t(rq.payload.size()) ? 0 : -1;
            rp.payload.assign(PB_SIZE, 0);
            return true;
        }
        case IO_INFO: {
            struct stat st;
            if (fstat(rq.handle, &st) != 0) return fail(rp);
            be16(rp.payload, int(st.st_uid));
            be16(rp.payload, int(st.st_gid));
            be16(rp.payload, int(st.st_mode));
            be32(rp.payload, int32_t(st.st_mtime));
            be32(rp.payload, int32_t(st.st_size));
            char name[14] = {};
            if (const passwd* pw = getpwuid(st.st_uid)) std::strncpy(name, pw->pw_name, sizeof name - 1);
            rp.payload.insert(rp.payload.end(), name, name + sizeof name);
            rp.result = 0;
            return true;
        }
        case IO_ERASE:
            if (::unlink(text_of(rq.payload).c_str()) == 0) rp.result = 0;
            else fail(rp);
            return true;
        case IO_EXISTS: {
            struct stat st;
            if (::stat(text_of(rq.payload).c_str(), &st) == 0) rp.result = 0;
            else fail(rp);
            return true;
        }
        default: return true;
        }
    }
    static bool fail(wire_reply& rp) {
        rp.result = -1;
        rp.err = errno;
        return true;
    }

    std::vector<std::string> names_;
    size_t next_ = 0;
    fake_server server_;
};
