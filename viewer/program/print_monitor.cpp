#include "viewer/program/print_monitor.h"

#include "platform/printq/printq.h"
#include "viewer/program/print_env.h"
#include "viewer/program/run_state.h"

#include <algorithm>
#include <ctime>

print_monitor the_print_monitor;

namespace {
// The start proper: the locker taken, then the print system asked once for the queue.
int start_watch(print_monitor& m, std::string& error) {
    const std::string& id = the_view.run_id;
    if (lock_locker(id, 500) == 0) {
        error = "Can't set locker(" + id + "). Method(Startqueuewatch)";
        return -1;
    }
    std::vector<printq_job_info> jobs;
    int status = 0;
    if (printq_queue_jobs(m.printer.c_str(), jobs, &status) != 0) {
        unlock_locker();
        error = "Can't watch the print queue " + m.printer + " (status " + std::to_string(status) +
                "). Method(Startqueuewatch)";
        return -1;
    }
    return 0;
}
}  // namespace

int print_monitor_start(const std::string& printer, const std::string& document, std::string& error) {
    error.clear();
    print_monitor& m = the_print_monitor;
    if (!m.started_once) {
        m.started_once = true;
        m.printer = printer;
        m.document = document;
        m.reported.clear();
        m.active = start_watch(m, error) == 0 ? 1 : 0;
        if (m.active) m.start_time = static_cast<long long>(std::time(nullptr));
        return m.active ? 0 : -1;
    }
    if (!m.active) {
        error = "Error:active is FALSE";
        return -1;
    }
    return 0;
}

int wait_printing(std::string& error) {
    error.clear();
    print_monitor& m = the_print_monitor;
    if (!m.active) {
        error = "Error:active is FALSE";
        return -1;
    }
    std::vector<printq_job_info> jobs;
    int status = 0;
    if (printq_queue_jobs(m.printer.c_str(), jobs, &status) != 0) {
        error = "Can't read the print queue " + m.printer + " (status " + std::to_string(status) +
                "). Method(waitPrinting)";
        return -1;
    }
    const std::string user = printq_user();
    for (const printq_job_info& j : jobs) {
        if (j.created < m.start_time || j.title != m.document || j.user != user) continue;
        if (std::find(m.reported.begin(), m.reported.end(), j.id) != m.reported.end()) continue;
        m.reported.push_back(j.id);
        return 3;
    }
    return 2;
}

void print_monitor_stop() {
    print_monitor& m = the_print_monitor;
    m.active = 0;
    m.reported.clear();
}
