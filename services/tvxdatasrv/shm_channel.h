// The shared-memory channel: the 4102-byte area that the client made and its three
// semaphores ("request posted", "area free", "reply posted"), opened by name (POSIX named
// semaphores and shared memory, never created here) or adopted as inherited descriptors (an
// eventfd in semaphore mode per semaphore, a memfd or shm descriptor for the area).
// Every wait runs in bounded slices and asks between them whether the client is still alive.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>

#include "services/tvxdatasrv/channel.h"

class chan_sem {
public:
    virtual ~chan_sem() = default;
    // Waits at most ms milliseconds: 1 taken, 0 not within the time (or interrupted), -1 failure.
    virtual int wait(int ms) = 0;
    // Releases the semaphore by 1: 0, or -1.
    virtual int post() = 0;
};

// A named semaphore that must exist; null (errno set) when it cannot be opened. Names are
// plain words: an empty name or one holding '/' is refused.
std::unique_ptr<chan_sem> named_sem_open(const char* name);
// Adopts an inherited eventfd (semaphore mode: read waits, write of 1 posts); it is closed
// with the object and not passed on to children.
std::unique_ptr<chan_sem> event_sem_adopt(int fd);

// The mapped area; unmapped with the object.
class shm_area {
public:
    shm_area() = default;
    ~shm_area();
    shm_area(const shm_area&) = delete;
    shm_area& operator=(const shm_area&) = delete;
    unsigned char* data() const { return data_; }
    // Maps the first 4102 bytes of the descriptor for reading and writing; refuses an object
    // that is smaller. 0, or -1 (errno set). The descriptor is closed either way.
    int map_fd(int fd);

private:
    unsigned char* data_ = nullptr;
};
// Opens the named shared-memory object (plain word, as for semaphores): its descriptor, or -1.
int shm_object_open(const char* name);

// Whether the client that started the server is still there: its pidfd, and the parent
// process id, which changes when the parent dies.
class peer_watch {
public:
    explicit peer_watch(pid_t parent);
    ~peer_watch();
    peer_watch(const peer_watch&) = delete;
    peer_watch& operator=(const peer_watch&) = delete;
    bool alive() const;

private:
    pid_t parent_;
    int pidfd_ = -1;
};

class shm_channel : public odbc_channel {
public:
    // The semaphores in the order of the command line: request posted, area free, reply posted.
    // alive is asked after every slice of a wait that ended without the semaphore.
    shm_channel(std::unique_ptr<chan_sem> request, std::unique_ptr<chan_sem> area_free,
                std::unique_ptr<chan_sem> reply, std::unique_ptr<shm_area> area, std::function<bool()> alive,
                int slice_ms = 250);
    int receive(odbc_msg& m) override;
    int send(const odbc_msg& m) override;
    bool peer_gone() const override { return gone_; }

private:
    int wait_for(chan_sem& sem);

    std::unique_ptr<chan_sem> request_, area_free_, reply_;
    std::unique_ptr<shm_area> area_;
    std::function<bool()> alive_;
    int slice_ms_;
    bool gone_ = false;
};
