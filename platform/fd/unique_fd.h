// A file descriptor with one owner: closed when the owner goes, so that an early return never
// leaks it; moved, never copied. Closing keeps errno, so a failure reported before it stays.
#pragma once

#include <cerrno>
#include <unistd.h>
#include <utility>

class unique_fd {
public:
    unique_fd() = default;
    explicit unique_fd(int fd) : fd_(fd) {}
    unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
    unique_fd& operator=(unique_fd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    ~unique_fd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(fd_, -1); }
    // Closes the descriptor held (if any) and holds fd instead.
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            int saved = errno;
            ::close(fd_);
            errno = saved;
        }
        fd_ = fd;
    }
    // Closes now and reports the close's own result (0, or -1 with errno): for writes whose
    // last error shows only there.
    int close() {
        int rc = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return rc;
    }

private:
    int fd_ = -1;
};

// Moves all `size` bytes through call (::read or ::write), again after an interruption; false
// when a call fails or moves nothing (errno then tells why, for a failed call).
template <class Byte, class Call>
inline bool transfer_all(int fd, Byte* p, size_t size, Call call) {
    while (size > 0) {
        ssize_t n = call(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Writes all `size` bytes; false when a write fails or writes nothing.
inline bool write_all(int fd, const void* data, size_t size) {
    return transfer_all(fd, static_cast<const char*>(data), size, ::write);
}
// Reads all `size` bytes; false when a read fails or the file ends first.
inline bool read_all(int fd, void* data, size_t size) {
    return transfer_all(fd, static_cast<char*>(data), size, ::read);
}
