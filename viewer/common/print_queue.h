// The print queue: one value per job under the current user's key
// "Software\TALVEX\LEAFSCOPEINIT\PRINTQUEUE", named by the time it was added (seconds, decimal)
// and holding the job's whole viewer command line. The queue lock "wxmlprintqueue" guards every
// change of the key; the presence lock "talvexxmlqueueserver" is held by the running queue
// program. A lock that cannot be made counts as not obtained (the error is reported), so the
// queue is never changed without the queue lock.
#pragma once

#include "viewer/common/named_mutex.h"

#include <ctime>
#include <string>
#include <utility>
#include <vector>

extern const char* const queue_key;
extern const char* const queue_lock_name;
extern const char* const queue_presence_name;

struct queue_waits {
    int queue_ms = 20000;    // for the queue lock
    int presence_ms = 2000;  // the writer's probe of the presence lock
};

// True when the user's settings say print directly (ReportQueueFlag exactly "0").
bool print_directly();

// Adds a job under the queue lock; when no queue program runs, starts `program` (argument
// vector {program}). Jobs left from an earlier run stay queued for it. 0, or -1 with `error`.
int queue_print_job(const std::string& cmdline, const std::string& program, std::string& error,
                    const queue_waits& waits = queue_waits());
// Writes one job (the caller holds the queue lock): a free name from now on. 0 / -1.
int add_to_print_queue(const std::string& cmdline, std::time_t now, std::string& error);

// Queue program: takes the oldest job (1), finds none (0) or fails (-1, with error).
int take_from_print_queue(std::string& cmdline, std::string& error, const queue_waits& waits = queue_waits());
// Queue program: the number of jobs waiting; with none it releases `presence` while still
// holding the queue lock. -1 when the queue lock was not obtained (error says why).
int count_print_queue(named_mutex& presence, std::string& error, const queue_waits& waits = queue_waits());
// Queue program: the jobs (name, command line), oldest first. False when the lock failed.
bool list_print_queue(std::vector<std::pair<std::string, std::string>>& jobs, std::string& error,
                      const queue_waits& waits = queue_waits());
// Queue program: removes a job and deletes its report and stylesheet files.
void cancel_print_job(const std::string& name);
