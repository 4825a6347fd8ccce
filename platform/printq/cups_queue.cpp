// Raw print jobs through libcups: Create-Job, then one raw document streamed with
// Send-Document over the job's own connection, ended at close.
#include "platform/printq/printq.h"

#include <cups/cups.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "platform/dynlib/dynlib.h"

namespace {

// libcups is loaded with the first print job: a program that prints nothing does not load it,
// nor the libraries it needs, when it starts.
#define CUPS_ENTRIES(X)                                                                         \
    X(cupsCancelJob2) X(cupsCreateJob) X(cupsEncryption) X(cupsFreeDests) X(cupsFinishDocument) \
    X(cupsFreeJobs) X(cupsGetDests2) X(cupsGetJobs2) X(cupsLastError) X(cupsServer)             \
    X(cupsStartDocument) X(cupsUser) X(cupsWriteRequestData) X(httpClose) X(httpConnect2)       \
    X(ippPort)
// The table has to be built before the macros below exist: after them the names in the list would
// expand to accesses through cups_library() and no longer name the entries. decltype does not
// evaluate the functions, so taking their types needs no linking against libcups.
DYNLIB_TABLE(cups_api, CUPS_ENTRIES);

// The first call decides for the whole run: a failed load is remembered too, and later calls get
// null without another try.
const cups_api* cups_library() { return dynlib_once<cups_api>("libcups.so.2"); }

}  // namespace

// Every call below goes to the loaded library (printq_open first makes sure it is there).
#define cupsCancelJob2 cups_library()->cupsCancelJob2
// A macro is not expanded again inside its own expansion, so the name after the arrow stays the
// table's member.
#define cupsCreateJob cups_library()->cupsCreateJob
#define cupsEncryption cups_library()->cupsEncryption
#define cupsFinishDocument cups_library()->cupsFinishDocument
#define cupsFreeDests cups_library()->cupsFreeDests
#define cupsFreeJobs cups_library()->cupsFreeJobs
#define cupsGetDests2 cups_library()->cupsGetDests2
#define cupsGetJobs2 cups_library()->cupsGetJobs2
#define cupsLastError cups_library()->cupsLastError
#define cupsServer cups_library()->cupsServer
#define cupsStartDocument cups_library()->cupsStartDocument
#define cupsUser cups_library()->cupsUser
#define cupsWriteRequestData cups_library()->cupsWriteRequestData
#define httpClose cups_library()->httpClose
#define httpConnect2 cups_library()->httpConnect2
#define ippPort cups_library()->ippPort

// Belongs to the caller from printq_open until printq_close deletes it. The queue name is copied
// because cupsFinishDocument needs it again at the close.
struct printq_job {
    http_t* http = nullptr;
    std::string queue;
    int id = 0;
    bool broken = false;  // a write failed: only the close is left
};

namespace {

// Called once something has failed, so a status of 0, which means success, becomes an internal
// error: the caller never sees a failure with error 0.
int last_status() {
    int status = static_cast<int>(cupsLastError());
    return status != 0 ? status : static_cast<int>(IPP_STATUS_ERROR_INTERNAL);
}

}  // namespace

printq_job* printq_open(const char* queue, const char* document, int* error) {
    *error = 0;
    if (!queue || !queue[0]) {
        *error = static_cast<int>(IPP_STATUS_ERROR_NOT_FOUND);
        return nullptr;
    }
    if (!cups_library()) {
        *error = static_cast<int>(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
        return nullptr;
    }
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http) {
        *error = static_cast<int>(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
        return nullptr;
    }
    int id = cupsCreateJob(http, queue, document, 0, nullptr);
    if (id <= 0) {
        *error = last_status();
        httpClose(http);
        return nullptr;
    }
    // On failure the status is read before the cancel and the close, since further libcups calls
    // can replace it. The job already exists on the server by then, so it is cancelled rather than
    // left without a document.
    if (cupsStartDocument(http, queue, id, document, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        *error = last_status();
        cupsCancelJob2(http, queue, id, 0);
        httpClose(http);
        return nullptr;
    }
    auto* job = new (std::nothrow) printq_job;
    if (!job) {
        *error = static_cast<int>(IPP_STATUS_ERROR_INTERNAL);
        httpClose(http);
        return nullptr;
    }
    job->http = http;
    job->queue = queue;
    job->id = id;
    return job;
}

int printq_write(printq_job* job, const void* data, size_t size, int* error) {
    *error = 0;
    if (job->broken) {
        *error = static_cast<int>(IPP_STATUS_ERROR_INTERNAL);
        return -1;
    }
    // An empty write succeeds without sending anything, though a broken job has already been
    // refused above.
    if (size == 0) return 0;
    if (cupsWriteRequestData(job->http, static_cast<const char*>(data), size) != HTTP_STATUS_CONTINUE) {
        job->broken = true;
        *error = last_status();
        return -1;
    }
    return 0;
}

int printq_close(printq_job* job, int* error) {
    *error = 0;
    int rc = 0;
    // A broken job skips the finish. Statuses up to IPP_STATUS_OK_CONFLICTING are the successful
    // ones, so a document accepted with some attributes ignored still closes with 0.
    if (job->broken || cupsFinishDocument(job->http, job->queue.c_str()) > IPP_STATUS_OK_CONFLICTING) {
        *error = last_status();
        rc = -1;
    }
    httpClose(job->http);
    delete job;
    return rc;
}

std::vector<std::string> printq_queue_names() {
    std::vector<std::string> out;
    if (!cups_library()) return out;
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // An instance is a saved set of options under the queue's own name, so entries that have one
    // are passed over to avoid repeating the queue.
    for (int i = 0; i < n; i++)
        if (dests[i].name && !dests[i].instance) out.emplace_back(dests[i].name);
    // The names in out are copies and outlive the list freed here.
    cupsFreeDests(n, dests);
    return out;
}

int printq_queue_jobs(const char* queue, std::vector<printq_job_info>& jobs, int* error) {
    *error = 0;
    jobs.clear();
    if (!queue || !queue[0]) {
        *error = static_cast<int>(IPP_STATUS_ERROR_NOT_FOUND);
        return -1;
    }
    if (!cups_library()) {
        *error = static_cast<int>(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
        return -1;
    }
    cups_job_t* list = nullptr;
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, queue, 0, CUPS_WHICHJOBS_ALL);
    // An empty queue is a valid answer, yet 0 may also follow a failed request; the last status
    // tells the two apart.
    if (n < 0 || (n == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING)) {
        *error = last_status();
        if (n > 0) cupsFreeJobs(n, list);
        return -1;
    }
    for (int i = 0; i < n; i++) {
        printq_job_info j;
        j.id = list[i].id;
        if (list[i].title) j.title = list[i].title;
        if (list[i].user) j.user = list[i].user;
        j.created = static_cast<long long>(list[i].creation_time);
        j.state = static_cast<int>(list[i].state);
        jobs.push_back(std::move(j));
    }
    cupsFreeJobs(n, list);
    return 0;
}

std::string printq_user() {
    if (!cups_library()) return {};
    const char* u = cupsUser();
    return u ? u : "";
}
