// Raw print jobs through libcups: Create-Job, then one raw document streamed with
// Send-Document over the job's own connection, ended at close.
#include "platform/printq/printq.h"

#include <cups/cups.h>

#include <cerrno>
#include <new>
#include <string>

struct printq_job {
    http_t* http = nullptr;
    std::string queue;
    int id = 0;
    bool broken = false;  // a write failed: only the close is left
};

namespace {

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
    if (job->broken || cupsFinishDocument(job->http, job->queue.c_str()) > IPP_STATUS_OK_CONFLICTING) {
        *error = last_status();
        rc = -1;
    }
    httpClose(job->http);
    delete job;
    return rc;
}
