#include "services/tvxdatasrv/shm_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "format/bigendian.h"

namespace {

// A peer that answers within this many microseconds is waited for without sleeping: the rows
// of a query go one per request and reply, and a sleep and wake-up costs more than the row.
constexpr long SPIN_MICROSECONDS = 50;
constexpr long SPIN_ALONE_MICROSECONDS = 5;

// Tries take() until it succeeds or the spin time is over. After the first few microseconds
// each try gives the processor away first: on a busy machine the peer may be waiting for it.
template <typename F>
bool spin_for(F take) {
    if (take()) return true;  // the peer has answered already: no clock needed
    timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool yielding = false;
    for (int i = 0;; ++i) {
        if (take()) return true;
        if (yielding) sched_yield();
        if ((i & 63) == 63 || yielding) {
            clock_gettime(CLOCK_MONOTONIC, &now);
            long us = (now.tv_sec - start.tv_sec) * 1000000L + (now.tv_nsec - start.tv_nsec) / 1000;
            if (us > SPIN_MICROSECONDS) return false;
            yielding = us >= SPIN_ALONE_MICROSECONDS;
        }
    }
}

// The object name of a plain word: "/" and the word; empty when the word is not plain.
std::string object_name(const char* name) {
    if (!name || !*name || std::strchr(name, '/') || std::strlen(name) > 250) return "";
    return std::string("/") + name;
}

class named_sem : public chan_sem {
public:
    explicit named_sem(sem_t* s) : sem_(s) {}
    ~named_sem() override { sem_close(sem_); }
    int wait(int ms) override {
        if (spin_for([this] { return sem_trywait(sem_) == 0; })) return 1;
        timespec until;
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += ms / 1000;
        until.tv_nsec += long(ms % 1000) * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        if (sem_timedwait(sem_, &until) == 0) return 1;
        return errno == ETIMEDOUT || errno == EINTR ? 0 : -1;
    }
    int post() override { return sem_post(sem_) == 0 ? 0 : -1; }

private:
    sem_t* sem_;
};

class event_sem : public chan_sem {
public:
    explicit event_sem(int fd) : fd_(fd) {}
    ~event_sem() override { ::close(fd_); }
    int wait(int ms) override {
        pollfd p{fd_, POLLIN, 0};
        int n = poll(&p, 1, ms);
        if (n < 0) return errno == EINTR ? 0 : -1;
        if (n == 0) return 0;
        if (p.revents & (POLLERR | POLLNVAL)) {
            errno = EBADF;
            return -1;
        }
        uint64_t v;
        ssize_t r = ::read(fd_, &v, sizeof v);
        if (r == sizeof v) return 1;
        return r < 0 && (errno == EAGAIN || errno == EINTR) ? 0 : (r < 0 ? -1 : (errno = EIO, -1));
    }
    int post() override {
        uint64_t one = 1;
        return ::write(fd_, &one, sizeof one) == sizeof one ? 0 : -1;
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<chan_sem> named_sem_open(const char* name) {
    std::string n = object_name(name);
    if (n.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    sem_t* s = sem_open(n.c_str(), 0);
    if (s == SEM_FAILED) return nullptr;
    return std::make_unique<named_sem>(s);
}

std::unique_ptr<chan_sem> event_sem_adopt(int fd) {
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return nullptr;
    return std::make_unique<event_sem>(fd);
}

int shm_object_open(const char* name) {
    std::string n = object_name(name);
    if (n.empty()) {
        errno = EINVAL;
        return -1;
    }
    return shm_open(n.c_str(), O_RDWR | O_CLOEXEC, 0);
}

shm_area::~shm_area() {
    if (data_) munmap(data_, OM_AREA_SIZE);
}

int shm_area::map_fd(int fd) {
    struct stat st;
    int rc = -1;
    if (fstat(fd, &st) != 0) {
    } else if (st.st_size < OM_AREA_SIZE) {
        errno = EINVAL;  // a shorter object would fault on access beyond its end
    } else {
        void* p = mmap(nullptr, OM_AREA_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) {
            data_ = static_cast<unsigned char*>(p);
            rc = 0;
        }
    }
    int saved = errno;
    ::close(fd);
    errno = saved;
    return rc;
}

peer_watch::peer_watch(pid_t parent) : parent_(parent) {
#ifdef SYS_pidfd_open
    if (parent > 1) pidfd_ = int(syscall(SYS_pidfd_open, parent, 0));
    if (pidfd_ >= 0) fcntl(pidfd_, F_SETFD, FD_CLOEXEC);
#endif
}

peer_watch::~peer_watch() {
    if (pidfd_ >= 0) ::close(pidfd_);
}

bool peer_watch::alive() const {
    if (parent_ <= 1) return true;  // started without a parent to watch
    if (getppid() != parent_) return false;
    if (pidfd_ >= 0) {
        pollfd p{pidfd_, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) return false;  // readable once the process has ended
    }
    return true;
}

shm_channel::shm_channel(std::unique_ptr<chan_sem> request, std::unique_ptr<chan_sem> area_free,
                         std::unique_ptr<chan_sem> reply, std::unique_ptr<shm_area> area,
                         std::function<bool()> alive, int slice_ms)
    : request_(std::move(request)),
      area_free_(std::move(area_free)),
      reply_(std::move(reply)),
      area_(std::move(area)),
      alive_(std::move(alive)),
      slice_ms_(slice_ms) {}

int shm_channel::wait_for(chan_sem& sem) {
    for (;;) {
        int r = sem.wait(slice_ms_);
        if (r > 0) return 0;
        if (r < 0) return -1;
        if (alive_ && !alive_()) {
            gone_ = true;
            errno = EPIPE;
            return -1;
        }
    }
}

int shm_channel::receive(odbc_msg& m) {
    if (!area_ || !area_->data() || !request_) {
        errno = EFAULT;
        return -1;
    }
    if (wait_for(*request_) != 0) return -1;
    unsigned char* area = area_->data();
    std::memcpy(m.bytes, area, OM_PAYLOAD);
    int length = m.length();  // taken once from the copy: the client may write the area meanwhile
    if (length < 0 || length > OM_PAYLOAD_MAX) {
        errno = EMSGSIZE;
        return -1;
    }
    std::memcpy(m.payload(), area + OM_PAYLOAD, size_t(length));
    m.bytes[OM_PAYLOAD + length] = 0;
    return 0;
}

int shm_channel::send(const odbc_msg& m) {
    if (!area_ || !area_->data() || !area_free_ || !reply_) {
        errno = EFAULT;
        return -1;
    }
    int length = m.length();
    if (length < 0 || length > OM_PAYLOAD_MAX) {
        errno = EMSGSIZE;
        return -1;
    }
    if (wait_for(*area_free_) != 0) return -1;
    std::memcpy(area_->data(), m.bytes, size_t(OM_PAYLOAD + length));
    return reply_->post();
}
