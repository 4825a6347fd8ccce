#include "platform/process/spawn.h"

#include "platform/fd/unique_fd.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

struct child {
    bool background = false;
    bool reaping = false;  // a thread is inside waitpid for it
    bool ended = false;
    int code = 0;
};

// Detached reaper threads may still wait for their child while the process ends, so the state
// they share is made once and never destroyed.
struct reap_state {
    std::mutex mu;
    std::condition_variable ended_cv;
    std::map<pid_t, child> children;
};
reap_state& shared = *new reap_state;
std::mutex& mu = shared.mu;
std::condition_variable& ended_cv = shared.ended_cv;
std::map<pid_t, child>& children = shared.children;

int code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 255;
}

void record_end(pid_t pid, int status) {
    std::lock_guard<std::mutex> lock(mu);
    auto& c = children[pid];
    c.ended = true;
    c.reaping = false;
    c.code = code_of(status);
    ended_cv.notify_all();
}

// Reaps the child when it ends within timeout_ms (negative: no limit): its pid, 0 when it
// is still running, -1 on error.
pid_t reap(pid_t pid, int timeout_ms, int* status) {
    pid_t r;
    if (timeout_ms < 0) {
        do {
            r = waitpid(pid, status, 0);
        } while (r < 0 && errno == EINTR);
        return r;
    }
    unique_fd child(int(syscall(SYS_pidfd_open, pid, 0)));
    if (child) {
        pollfd p{child.get(), POLLIN, 0};
        int n;
        do {
            n = poll(&p, 1, timeout_ms);
        } while (n < 0 && errno == EINTR);
        child.reset();
        do {
            r = waitpid(pid, status, WNOHANG);
        } while (r < 0 && errno == EINTR);
        return r;
    }
    // No pid descriptors: look every 10 ms.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
        r = waitpid(pid, status, WNOHANG);
        if (r != 0 && !(r < 0 && errno == EINTR)) return r;
        if (std::chrono::steady_clock::now() >= until) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

pid_t proc_spawn(const char* path, const char* const* argv, const char* const* envp, bool search) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    pid_t pid = -1;
    char* const* av = const_cast<char* const*>(argv);
    char* const* ev = envp ? const_cast<char* const*>(envp) : environ;
    int r = search ? posix_spawnp(&pid, path, &fa, nullptr, av, ev) : posix_spawn(&pid, path, &fa, nullptr, av, ev);
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0) {
        errno = r;
        return -1;
    }
    std::lock_guard<std::mutex> lock(mu);
    children[pid] = child{};
    return pid;
}

int proc_wait(pid_t pid, int timeout_ms, int* exit_code) {
    std::unique_lock<std::mutex> lock(mu);
    if (children.find(pid) == children.end()) {
        errno = ECHILD;
        return -1;
    }
    auto done = [&] { return children[pid].ended; };
    if (!done()) {
        child& c = children[pid];
        if (c.background || c.reaping) {
            // Another thread reaps it: wait for its word.
            if (timeout_ms < 0)
                ended_cv.wait(lock, done);
            else
                ended_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), done);
        } else {
            c.reaping = true;
            lock.unlock();
            int status = 0;
            pid_t r = reap(pid, timeout_ms, &status);
            if (r == pid) {
                record_end(pid, status);
                lock.lock();
            } else {
                lock.lock();
                children[pid].reaping = false;
                if (r < 0) {
                    errno = ECHILD;
                    return -1;
                }
            }
        }
    }
    if (!done()) return 0;
    if (exit_code) *exit_code = children[pid].code;
    return 1;
}

void proc_reap_in_background(pid_t pid, std::function<void()> on_end) {
    {
        std::lock_guard<std::mutex> lock(mu);
        auto it = children.find(pid);
        if (it == children.end() || it->second.ended || it->second.reaping) return;
        it->second.background = true;
        it->second.reaping = true;
    }
    std::thread([pid, on_end = std::move(on_end)] {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        record_end(pid, r == pid ? status : 0);
        if (on_end) on_end();
    }).detach();
}
