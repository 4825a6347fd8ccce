// The forms lock protocol.
#include "spooler/forms_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/install.h"
#include "foundation/user.h"
#include "screen/msg.h"
#include "screen/state.h"
#include "screen/wait.h"
#include "spooler/host_words.h"
#include "spooler/messages.h"

namespace {

// Grants and releases read, admin and write locks between processes by keeping marks in a small
// shared file. The flock protects just one read, test and write of that file; the marks are what
// last from lock_forms_file to unlock_forms_file. Both load the whole image, change it and write
// it back, recording or erasing the holder along with the mark. Each attempt that gets the flock
// first clears marks left by dead processes of this host. A granted lock must be released with the
// same mode by the same process, since the holder is found by its pid.
void wait_seconds(int seconds) { gui_wait_seconds(seconds); }

// The file's bytes as they lie on disk: 32 for the record and 64 times 32 for the holders, 2080 in
// all. Byte arrays leave no padding, so it can be read and written in one piece.
struct lock_image {
    unsigned char rec[FLR_SIZE];
    unsigned char holders[FLH_SLOTS * FLH_SIZE];
};

// Fills all 20 bytes so that memcmp can compare whole fields. A name of 20 or more characters is
// cut and has no NUL.
void this_host(char* out) {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    std::memset(out, 0, FLH_HOST_SIZE);
    std::memcpy(out, name, strnlen(name, FLH_HOST_SIZE));
}

// Clearing first makes a new, empty file, or one ending after the record, read as having no marks
// or holders in the part not there.
bool read_image(int fd, lock_image& img) {
    std::memset(&img, 0, sizeof img);
    ssize_t n = pread(fd, &img, sizeof img, 0);
    return n >= 0;
}

bool write_image(int fd, const lock_image& img) {
    return pwrite(fd, &img, sizeof img, 0) == ssize_t(sizeof img) && fsync(fd) == 0;
}

// Undoes the marks of holders on this host whose process is gone.
void clear_stale(lock_image& img) {
    char host[FLH_HOST_SIZE];
    this_host(host);
    for (int i = 0; i < FLH_SLOTS; i++) {
        unsigned char* h = img.holders + i * FLH_SIZE;
        int32_t pid = host_get32(h + FLH_PID);
        // A pid can be tested only on its own host, so holders from other hosts are left alone.
        // Zero is a free slot, and kill would take zero or a negative pid as a process group.
        if (pid <= 0 || std::memcmp(h + FLH_HOST, host, FLH_HOST_SIZE) != 0) continue;
        // Signal 0 only tests for existence. ESRCH alone means the process is gone; EPERM means it
        // runs under another user.
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;
        int mode = host_get32(h + FLH_MODE);
        if (mode == FORMS_LOCK_READ) {
            // Each dead reader takes one off the count: 3 readers of which 2 died leave 1.
            int r = host_get16(img.rec + FLR_READERS);
            host_put16(img.rec + FLR_READERS, r > 0 ? r - 1 : 0);
        } else if (mode == FORMS_LOCK_WRITE) {
            host_put16(img.rec + FLR_WRITER, 0);
        } else if (mode == FORMS_LOCK_ADMIN) {
            std::memset(img.rec + FLR_ADMIN_USER, 0, FLR_ADMIN_USER_SIZE);
            host_put32(img.rec + FLR_RESERVED, 0);
            host_put32(img.rec + FLR_ADMIN_SINCE, 0);
        }
        std::memset(h, 0, FLH_SIZE);
    }
}

void add_holder(lock_image& img, int mode) {
    for (int i = 0; i < FLH_SLOTS; i++) {
        unsigned char* h = img.holders + i * FLH_SIZE;
        if (host_get32(h + FLH_PID) != 0) continue;
        host_put32(h + FLH_PID, int32_t(getpid()));
        host_put32(h + FLH_MODE, mode);
        host_put32(h + FLH_SINCE, int32_t(time(nullptr)));
        char host[FLH_HOST_SIZE];
        this_host(host);
        std::memcpy(h + FLH_HOST, host, FLH_HOST_SIZE);
        return;
    }
}

// Frees one slot per call, so a process that took the read lock twice keeps its second slot until
// its second unlock.
void drop_holder(lock_image& img, int mode) {
    char host[FLH_HOST_SIZE];
    this_host(host);
    for (int i = 0; i < FLH_SLOTS; i++) {
        unsigned char* h = img.holders + i * FLH_SIZE;
        if (host_get32(h + FLH_PID) == int32_t(getpid()) && host_get32(h + FLH_MODE) == mode &&
            std::memcmp(h + FLH_HOST, host, FLH_HOST_SIZE) == 0) {
            std::memset(h, 0, FLH_SIZE);
            return;
        }
    }
}

void open_failed(int err, int report) {
    if (!report) return;
    char text[300];
    std::snprintf(text, sizeof text, "%s %d, %s", msg_text(SM_LOCK_OPEN), err, msg_text(SM_CALL_ADMIN));
    spool_msg(text);
}

void status_text(const char* text) {
    if (batch_mode) return;
    if (text[0])
        status_show(text);
    else
        status_clear();
}

// One read-test-write step under the exclusive flock: 1 granted, 0 refused, -1 no flock yet.
int attempt(int fd, int mode, lock_image& img) {
    // LOCK_NB returns at once when another process has the flock, which leaves the waiting to
    // lock_forms_file.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return -1;
    int granted = 0;
    if (read_image(fd, img)) {
        clear_stale(img);
        // Readers are stopped only by a writer, a writer by readers or another writer, and an
        // administrator only by another administrator. The admin mark therefore does not keep
        // others from reading or rewriting.
        if (mode == FORMS_LOCK_READ && host_get16(img.rec + FLR_WRITER) == 0) {
            host_put16(img.rec + FLR_READERS, host_get16(img.rec + FLR_READERS) + 1);
            granted = 1;
        } else if (mode == FORMS_LOCK_ADMIN && img.rec[FLR_ADMIN_USER] == 0) {
            std::memset(img.rec + FLR_ADMIN_USER, 0, FLR_ADMIN_USER_SIZE);
            const char* user = srv_user_name();
            std::memcpy(img.rec + FLR_ADMIN_USER, user, strnlen(user, FLR_ADMIN_USER_SIZE));
            host_put32(img.rec + FLR_RESERVED, 0);
            host_put32(img.rec + FLR_ADMIN_SINCE, int32_t(time(nullptr)));
            granted = 1;
        } else if (mode == FORMS_LOCK_WRITE && host_get16(img.rec + FLR_WRITER) == 0 &&
                   host_get16(img.rec + FLR_READERS) == 0) {
            host_put16(img.rec + FLR_WRITER, 1);
            granted = 1;
        }
        // The holder goes into the same write as the mark, so the two reach the file together.
        if (granted) add_holder(img, mode);
        // Cleared stale marks are kept even when the lock is refused.
        if (!write_image(fd, img)) granted = 0;
    }
    flock(fd, LOCK_UN);
    return granted;
}

std::string refusal(int mode, const lock_image& img) {
    char text[300];
    if (mode == FORMS_LOCK_ADMIN) {
        // One byte longer than the stored name, which has no NUL when it fills all 20 bytes.
        char user[FLR_ADMIN_USER_SIZE + 1] = {};
        std::memcpy(user, img.rec + FLR_ADMIN_USER, FLR_ADMIN_USER_SIZE);
        time_t since = host_get32(img.rec + FLR_ADMIN_SINCE);
        char when[32] = {};
        ctime_r(&since, when);
        // ctime_r gives 24 characters and a newline; this cuts the newline off.
        when[24] = '\0';
        std::snprintf(text, sizeof text, "'%s' %s %s", user, msg_text(SM_ADMIN_SINCE), when);
    } else {
        std::snprintf(text, sizeof text, "%s", msg_text(mode == FORMS_LOCK_WRITE ? SM_LOCK_WRITING : SM_LOCK_READING));
    }
    return text;
}

}  // namespace

void (*forms_lock_wait)(int seconds) = wait_seconds;
int forms_lock_attempts = 10;
int forms_lock_batch_cycles = 6;
bool (*forms_lock_retry)(const char* reason) = nullptr;

std::string forms_lock_path() {
    install_root_once();
    return std::string(tvx_net_lib_dir()) + "forms.lok";
}

int lock_forms_file(int mode, int report) {
    std::string path = forms_lock_path();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Without the lock file nothing is safe to read or write: the caller must not go on.
        open_failed(errno, report);
        return -1;
    }
    // Zeroed so that refusal has defined bytes to read even if no attempt ever gets the flock.
    lock_image img{};
    for (int cycle = 1;; cycle++) {
        status_text(msg_text(SM_LOCK_WAIT));
        int granted = 0;
        // A pause follows each failed attempt, the last one included, so with the preset values a
        // cycle takes about 10 seconds, and batch mode gives up after 6 cycles, about a minute.
        // The flock is not held during the pause, so the holder can release its lock.
        for (int i = 0; i < forms_lock_attempts && !granted; i++) {
            granted = attempt(fd, mode, img) == 1;
            if (!granted) forms_lock_wait(1);
        }
        status_text("");
        // Closing the file does not give up the lock, which is now the mark stored in it.
        if (granted) {
            ::close(fd);
            return 0;
        }
        std::string reason = refusal(mode, img);
        if (batch_mode) {
            if (cycle < forms_lock_batch_cycles) continue;
            // This message does not depend on report, which silences only a failure to open the
            // lock file.
            char text[400];
            std::snprintf(text, sizeof text, "%s: %s", msg_text(SM_LOCK_GIVE_UP), reason.c_str());
            spool_msg(text);
            break;
        }
        if (!forms_lock_retry || !forms_lock_retry(reason.c_str())) break;
    }
    ::close(fd);
    return -1;
}

int unlock_forms_file(int mode, int report) {
    std::string path = forms_lock_path();
    // Without O_CREAT, a missing lock file is an error here and is not created.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        open_failed(errno, report);
        return -1;
    }
    status_text(msg_text(SM_LOCK_WAIT));
    // The other processes hold the flock only for one read-test-write step.
    int rc = -1;
    // Waits for the flock, unlike attempt, because a release has no retry loop around it.
    if (flock(fd, LOCK_EX) == 0) {
        lock_image img;
        if (read_image(fd, img)) {
            if (mode == FORMS_LOCK_READ) {
                int r = host_get16(img.rec + FLR_READERS);
                // The count stays at zero when no reader is marked, so an extra unlock cannot make
                // it negative.
                if (r > 0) host_put16(img.rec + FLR_READERS, r - 1);
            } else if (mode == FORMS_LOCK_ADMIN) {
                std::memset(img.rec + FLR_ADMIN_USER, 0, FLR_ADMIN_USER_SIZE);
                host_put32(img.rec + FLR_RESERVED, 0);
                host_put32(img.rec + FLR_ADMIN_SINCE, 0);
            } else if (mode == FORMS_LOCK_WRITE) {
                host_put16(img.rec + FLR_WRITER, 0);
            }
            // The slot must go with the mark: if it stayed, clear_stale would take the same reader
            // off the count again once this process ended.
            drop_holder(img, mode);
            rc = write_image(fd, img) ? 0 : -1;
        }
        flock(fd, LOCK_UN);
    }
    status_text("");
    ::close(fd);
    return rc;
}
