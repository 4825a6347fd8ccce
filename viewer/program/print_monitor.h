// The printer monitor of a print run: it learns from the print system's own job list that the
// run's print has reached the printer, which the browser's print does not tell. It runs from
// the first print of the run to its end, started at most once, and holds the locker mutex
// (named by the run id) for that whole time.
#pragma once

#include <string>
#include <vector>

struct print_monitor {
    int active = 0;
    long long start_time = 0;   // seconds since 1 January 1970
    std::string printer;        // the queue watched
    std::string document;       // the document name the run's jobs are submitted with
    std::vector<int> reported;  // jobs already reported as submitted
    bool started_once = false;  // run-wide: the start was tried
};
extern print_monitor the_print_monitor;

// Starts the monitor on the printer's queue for jobs of that document name, the first time in
// a run only: 0 active, -1 with error (a later call answers "Error:active is FALSE" when the
// first start failed).
int print_monitor_start(const std::string& printer, const std::string& document, std::string& error);
// -1 with error (monitor inactive, print system not reachable), 2 keep waiting, 3 a job of the
// run's document name by this user, submitted since the monitor started and not reported
// before, is on the printer's queue.
int wait_printing(std::string& error);
// Ends the monitor; the caller releases the locker (unlock_locker) just before.
void print_monitor_stop();
