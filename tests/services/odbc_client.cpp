/*
 * Runs a real server process and exchanges messages with it through one shared memory area and
 * three counting signals. The constructor makes these objects, start_with spawns the server, and
 * send and reply_into carry the traffic. A request is written into the area and announced on
 * signal 0; its reply is awaited on signal 2, copied out, and signal 1 then gives the area back.
 * Both directions share the area, so a new request belongs after the replies to the last one have
 * been taken. The area must be mapped before any message is sent.
 */
#include "tests/services/odbc_client.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "format/bigendian.h"

extern char** environ;

namespace {

// Keeps names apart within one process, as the process number does between processes. It also
// steps for the error file: a first client with default names uses 1 in its object names and 2 at
// the end of its file name.
int counter = 0;

// Posts whichever form the channel has: a semaphore, or an eventfd, which takes exactly an 8-byte
// integer and adds it to its count.
void sem_post_any(sem_t* s, int fd) {
    if (s) sem_post(s);
    else {
        uint64_t one = 1;
        ssize_t n = write(fd, &one, sizeof one);
        (void)n;
    }
}

// The longest spin, 50 microseconds, before the caller goes over to a sleeping wait.
constexpr long SPIN_NANOSECONDS = 50000;

// For the first 5 microseconds the loop keeps the processor; after that it yields between tries.
constexpr long SPIN_ALONE_NANOSECONDS = 5000;

// Tries the semaphore until it is taken or the spin time is over; after the first microseconds
// each try gives the processor away first (the server may be waiting for one).
bool spin_take(sem_t* s) {
    if (sem_trywait(s) == 0) return true;  // the server has answered already: no clock needed
    timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool yielding = false;
    for (int i = 0;; ++i) {
        if (sem_trywait(s) == 0) return true;
        if (yielding) sched_yield();
        // Reading the clock costs more than a try, so at first it is read on every 64th pass only.
        // Once yielding it is read on each pass, because a single yield may use up the remaining
        // time.
        if ((i & 63) == 63 || yielding) {
            clock_gettime(CLOCK_MONOTONIC, &now);
            long ns = (now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec);
            if (ns > SPIN_NANOSECONDS) return false;
            yielding = ns >= SPIN_ALONE_NANOSECONDS;
        }
    }
}

}  // namespace

odbc_client::odbc_client(channel_kind kind, const std::string& prefix, int area_size) : kind_(kind) {
    // The order matters: index 0 is the request, 1 area free, 2 the reply and 3 the memory.
    // channel_args passes them to the server in this same order.
    const char* roles[4] = {"SEM2", "SEM3", "SEM1", "MEM"};
    std::string base = prefix.empty() ? "tvxtest_" + std::to_string(getpid()) + "_" + std::to_string(++counter) : prefix;
    for (int i = 0; i < 4; ++i) names_[i] = kind == channel_kind::fixed ? std::string("TALVEX_ODBC_") + roles[i] : base + "_" + roles[i];
    errors_path_ = "/tmp/" + base + "_" + std::to_string(++counter) + ".err";
    if (kind == channel_kind::inherited) {
        // Inheritable on purpose: the server takes them by number.
        for (int i = 0; i < 3; ++i) event_fds_[i] = eventfd(0, EFD_SEMAPHORE);
        area_fd_ = memfd_create(base.c_str(), 0);
    } else {
        for (int i = 0; i < 4; ++i) {
            std::string n = "/" + names_[i];
            if (i < 3) {
                // An object left behind by a killed run would make the O_EXCL creation below fail,
                // above all with the fixed names.
                sem_unlink(n.c_str());
                sems_[i] = sem_open(n.c_str(), O_CREAT | O_EXCL, 0600, 0);
            } else {
                shm_unlink(n.c_str());
                area_fd_ = shm_open(n.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
            }
        }
    }
    // The object gets the caller's size, but the mapping below always spans OM_AREA_SIZE. With a
    // smaller area_size, touching a page wholly past the object's end raises SIGBUS. area_ stays
    // null when sizing or mapping fails.
    if (area_fd_ >= 0 && ftruncate(area_fd_, area_size) == 0) {
        void* p = mmap(nullptr, OM_AREA_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, area_fd_, 0);
        if (p != MAP_FAILED) area_ = static_cast<unsigned char*>(p);
    }
}

odbc_client::~odbc_client() {
    // exit_ is still negative as long as server_running has not collected the process, so it is
    // killed and reaped here.
    if (pid_ > 0 && exit_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (area_) munmap(area_, OM_AREA_SIZE);
    if (area_fd_ >= 0) close(area_fd_);
    for (int i = 0; i < 3; ++i) {
        if (sems_[i]) sem_close(sems_[i]);
        if (event_fds_[i] >= 0) close(event_fds_[i]);
    }
    // Inherited descriptors have no names in the system; closing them is enough.
    if (kind_ != channel_kind::inherited) {
        for (int i = 0; i < 3; ++i) sem_unlink(("/" + names_[i]).c_str());
        shm_unlink(("/" + names_[3]).c_str());
    }
    unlink(errors_path_.c_str());
}

std::vector<std::string> odbc_client::channel_args() const {
    if (kind_ == channel_kind::fixed) return {"-x"};
    if (kind_ == channel_kind::inherited)
        return {"-b", std::to_string(event_fds_[0]), std::to_string(event_fds_[1]), std::to_string(event_fds_[2]),
                std::to_string(area_fd_)};
    return {"-n", names_[0], names_[1], names_[2], names_[3]};
}

bool odbc_client::start_with(const std::vector<std::string>& env, const std::vector<std::string>& args) {
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        bool replaced = false;
        for (auto& x : env) {
            std::string key = x.substr(0, x.find('='));
            // The "=" is part of the comparison, so setting PATH does not also drop a variable
            // such as PATHX.
            if (s.compare(0, key.size() + 1, key + "=") == 0) replaced = true;
        }
        if (!replaced) envs.push_back(s);
    }
    // An entry without "=" has already removed its variable above and is not added back.
    for (auto& x : env)
        if (x.find('=') != std::string::npos) envs.push_back(x);
    std::string program = std::string(TVX_BIN_DIR) + "/tvxdatasrv";
    std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The pointers lead into envs, which must not grow after this point: a reallocation would move
    // the strings away from under them.
    for (auto& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, errors_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Descriptor 1 is copied from the freshly opened 2, so both share one file offset and do not
    // overwrite each other's text.
    posix_spawn_file_actions_adddup2(&fa, 2, 1);  // the batch output too
    int rc = posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        pid_ = -1;
        return false;
    }
    return true;
}

// The payload is cut at OM_PAYLOAD_MAX, but the header length can be made to disagree on purpose:
// "abc" with length -1 writes 3, with length 500 it writes 500 and still copies 3 bytes.
// Everything is in the area before the post, since the post hands it to the server.
void odbc_client::send(int op, int id, const std::string& payload, int length) {
    size_t n = payload.size() > size_t(OM_PAYLOAD_MAX) ? size_t(OM_PAYLOAD_MAX) : payload.size();
    put_be16(area_ + OM_STATUS, op);
    put_be16(area_ + OM_COUNT, id);
    put_be16(area_ + OM_LENGTH, length < 0 ? int(n) : length);
    std::memcpy(area_ + OM_PAYLOAD, payload.data(), n);
    sem_post_any(sems_[0], event_fds_[0]);
    if (!area_free_posted_) {  // once before the server's first reply
        area_free_posted_ = true;
        sem_post_any(sems_[1], event_fds_[1]);
    }
}

// waitpid yields the status of an ended child only once, so it is kept in exit_, and later calls
// answer from there.
bool odbc_client::server_running() {
    if (pid_ <= 0 || exit_ >= 0) return false;
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

odbc_reply odbc_client::reply(int seconds) {
    odbc_reply r;
    reply_into(r, seconds);
    return r;
}

bool odbc_client::reply_into(odbc_reply& r, int seconds) {
    r.got = false;
    r.status = 0;
    r.count = 0;
    r.payload.clear();
    // The wait is cut into slices of about 100 ms, 200 of them for 20 seconds, so that a server
    // that has ended is noticed between slices and not at the full timeout.
    for (int slice = 0; slice < seconds * 10; ++slice) {
        bool taken = false;
        if (sems_[2]) {
            // A reply that comes within the spin time is taken without sleeping (as the server
            // waits too): a sleep and its wake-up cost more than the server's answer to a Fetch.
            taken = spin_take(sems_[2]);
            if (!taken) {
                timespec until;
                clock_gettime(CLOCK_REALTIME, &until);
                until.tv_nsec += 100000000L;
                // tv_nsec must stay below one second or sem_timedwait refuses the time: 0.95 s
                // plus 0.1 s becomes one second more and 0.05 s.
                if (until.tv_nsec >= 1000000000L) {
                    until.tv_sec += 1;
                    until.tv_nsec -= 1000000000L;
                }
                taken = sem_timedwait(sems_[2], &until) == 0;
            }
        } else {
            struct timespec ts {0, 100000000L};
            uint64_t v;
            // Non-blocking for this one read, so an empty eventfd returns at once and the slice is
            // slept below; the old flags are then put back.
            int fl = fcntl(event_fds_[2], F_GETFL);
            fcntl(event_fds_[2], F_SETFL, fl | O_NONBLOCK);
            taken = read(event_fds_[2], &v, sizeof v) == sizeof v;
            fcntl(event_fds_[2], F_SETFL, fl);
            if (!taken) nanosleep(&ts, nullptr);
        }
        if (taken) {
            r.got = true;
            r.status = get_be16(area_ + OM_STATUS);
            r.count = get_be16(area_ + OM_COUNT);
            int n = get_be16(area_ + OM_LENGTH);
            // A length of 0 or beyond the payload room leaves the payload empty, while got, status
            // and count still tell of the reply.
            if (n > 0 && n <= OM_PAYLOAD_MAX) r.payload.assign(reinterpret_cast<char*>(area_ + OM_PAYLOAD), size_t(n));
            // Must come after the copy: with this post the server may overwrite the area with its
            // next reply.
            sem_post_any(sems_[1], event_fds_[1]);  // the reply is out of the area
            return true;
        }
        if (!server_running()) return false;
    }
    return false;
}

odbc_reply odbc_client::call(int op, int id, const std::string& payload) {
    send(op, id, payload);
    return reply();
}

bool odbc_client::call_into(odbc_reply& r, int op, int id, const std::string& payload) {
    send(op, id, payload);
    return reply_into(r);
}

std::vector<odbc_reply> odbc_client::call_until_closing(int op, int id) {
    std::vector<odbc_reply> all;
    send(op, id);
    for (;;) {
        odbc_reply r = reply();
        all.push_back(r);
        // The closing reply is part of the result. If the replies break off, the last element has
        // got false instead.
        if (!r.got || r.count == 0) return all;
    }
}

odbc_reply odbc_client::connect(const std::string& text) {
    odbc_reply hello = call(OP_HANDSHAKE, 0);
    // Without a handshake reply no connect request is sent, and the caller sees got false.
    if (!hello.got) return hello;
    return call(OP_CONNECT, 0, text);
}

// Looks before each 100 ms sleep, so a server already collected returns its kept code without
// delay.
int odbc_client::exit_code(int seconds) {
    for (int slice = 0; slice <= seconds * 10; ++slice) {
        if (!server_running()) return exit_;
        struct timespec ts {0, 100000000L};
        nanosleep(&ts, nullptr);
    }
    return -1;
}

std::string odbc_client::server_errors() const {
    std::ifstream in(errors_path_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
