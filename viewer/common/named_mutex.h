// Named mutexes shared by the viewer's processes: an flock on a file of the run-time folder
// ($XDG_RUNTIME_DIR/talvex/, else a per-user 0700 folder under the temporary folder). The lock
// belongs to the open file, so a holder that dies releases it; the file is opened close-on-exec
// so that children started meanwhile do not keep it.
#pragma once

#include <string>

enum class nm_wait {
    obtained,   // the lock is held (also when its previous owner died holding it)
    timed_out,  // another holder kept it for the whole wait
    error,      // the lock file could not be made or locked; nothing is held
};

class named_mutex {
public:
    // Keeps at most 511 characters of the name; an empty name needs no lock at all.
    explicit named_mutex(const std::string& name = std::string());
    virtual ~named_mutex();
    named_mutex(const named_mutex&) = delete;
    named_mutex& operator=(const named_mutex&) = delete;

    // Waits at most ms milliseconds (0: one try). An empty name is obtained at once.
    // `error_text`, when given, receives the reason of an error.
    nm_wait lock(int ms, std::string* error_text = nullptr);
    void unlock();
    bool held() const { return fd_ >= 0; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    int fd_ = -1;
};

// The folder that holds the lock files; made (0700) when missing. "" when it cannot be made.
std::string nm_lock_dir();
