// A private CUPS scheduler for tests: cupsd run in the foreground from a configuration folder
// of its own (a temporary folder), listening only on a socket in that folder, with queues whose
// device is a file there: each job's bytes reach its queue's file unchanged. Stopped and
// removed when the object goes, at exit, and by a watchdog process when the test program is
// killed.
#pragma once

#include <string>
#include <vector>

class cups_server {
public:
    // Starts the scheduler with these queues; throws std::runtime_error when it cannot.
    explicit cups_server(const std::vector<std::string>& queues);
    ~cups_server();
    cups_server(const cups_server&) = delete;
    cups_server& operator=(const cups_server&) = delete;

    // The scheduler's socket, as CUPS_SERVER names it.
    const std::string& socket() const { return socket_; }
    // The file that a queue's jobs are written to (each job replaces it).
    std::string device(const std::string& queue) const;
    // Waits until the scheduler has no job left to print (at most about 30 seconds): true when
    // it has none.
    bool idle() const;
    // Jobs of the queue that ended, in any state (completed, cancelled, aborted).
    int ended_jobs(const std::string& queue) const;
    // Empties a queue's device file.
    void clear(const std::string& queue) const;
    void stop();

private:
    std::string dir_, socket_;
    int pid_ = -1;
    int watchdog_ = -1;
    int watch_fd_ = -1;
};

// The path of cupsd, or empty when the scheduler is not installed.
std::string cupsd_program();
// One scheduler for the whole test program with the queues "q1" and "q2", started on first use
// (null when it cannot start; the reason goes to standard error).
cups_server* shared_cups_server();
