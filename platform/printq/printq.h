// The print queue: raw jobs on the system's print queues (the CUPS scheduler named by the
// usual client settings: CUPS_SERVER, client.conf, else the local scheduler). A job is opened
// on a queue, takes the printer's bytes unchanged as they are written, and is finished (or
// given up) once. Each job has its own connection to the scheduler, so several jobs can be
// open at once and written in turns.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct printq_job;

// Opens a raw job on the queue with the document name. The job, or null with *error set to
// the scheduler's status code (an IPP status, never 0).
printq_job* printq_open(const char* queue, const char* document, int* error);
// Sends the bytes; 0, or -1 with *error set. After a failure the job only takes printq_close.
int printq_write(printq_job* job, const void* data, size_t size, int* error);
// Ends the document and the job (the queue prints what was written) and frees the handle:
// 0, or -1 with *error set when the scheduler refused the end.
int printq_close(printq_job* job, int* error);

// The names of the scheduler's queues (instances left out); empty when there is no scheduler
// or libcups is not installed.
std::vector<std::string> printq_queue_names();

// A job the scheduler knows of on a queue, in any state.
struct printq_job_info {
    int id = 0;
    std::string title;  // the document name it was submitted with
    std::string user;   // the user who submitted it
    long long created = 0;  // submission time, seconds since 1 January 1970
    int state = 0;          // IPP job state: 3 pending ... 9 completed
};
// The jobs of the queue, pending and ended: 0, or -1 with *error set to the scheduler's status
// code when it could not be asked.
int printq_queue_jobs(const char* queue, std::vector<printq_job_info>& jobs, int* error);
// The user name this program submits its jobs under.
std::string printq_user();
