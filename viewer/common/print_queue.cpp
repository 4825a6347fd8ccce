#include "viewer/common/print_queue.h"

#include "platform/process/spawn.h"
#include "platform/registry/keystore.h"
#include "viewer/common/cmdline.h"
#include "viewer/common/util.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

const char* const queue_key = "Software\\TALVEX\\LEAFSCOPEINIT\\PRINTQUEUE";
const char* const queue_lock_name = "wxmlprintqueue";
const char* const queue_presence_name = "talvexxmlqueueserver";

namespace {
const ks_root user = ks_root::current_user;
const size_t max_name = 511, max_data = 1023;

// Takes the queue lock; on a time-out or an error the reason goes to error.
bool lock_queue(named_mutex& m, int ms, std::string& error) {
    std::string why;
    nm_wait w = m.lock(ms, &why);
    if (w == nm_wait::obtained) return true;
    error = w == nm_wait::timed_out ? "Timed out waiting for the print queue." : why;
    return false;
}

// The jobs with a name and data, oldest first; the pass ends at the first value beyond the limits.
std::vector<std::pair<std::string, std::string>> jobs_of_queue() {
    std::vector<std::pair<std::string, std::string>> jobs;
    for (const std::string& name : ks_value_names(user, queue_key)) {
        std::string data;
        if (!ks_get(user, queue_key, name, data)) continue;
        if (name.size() > max_name || data.size() > max_data) break;
        if (!name.empty() && !data.empty()) jobs.emplace_back(name, data);
    }
    std::stable_sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) {
        return std::strtoll(a.first.c_str(), nullptr, 10) < std::strtoll(b.first.c_str(), nullptr, 10);
    });
    return jobs;
}
}  // namespace

bool print_directly() {
    std::string v;
    return read_reg_string(user, "Software\\TALVEX\\LEAFSCOPEINIT\\PRINTERSETTING", "ReportQueueFlag", v) == 0 &&
           v == "0";
}

int add_to_print_queue(const std::string& cmdline, std::time_t now, std::string& error) {
    long long t = static_cast<long long>(now);
    std::string v;
    while (ks_get(user, queue_key, std::to_string(t), v) && !v.empty()) ++t;
    if (!ks_set(user, queue_key, std::to_string(t), cmdline)) {
        error = "Can't add to print queue(" + cmdline + "), Method(AddToPrintQueue)";
        return -1;
    }
    return 0;
}

int queue_print_job(const std::string& cmdline, const std::string& program, std::string& error,
                    const queue_waits& waits) {
    named_mutex queue(queue_lock_name);
    if (!lock_queue(queue, waits.queue_ms, error)) return -1;
    named_mutex presence(queue_presence_name);
    std::string why;
    nm_wait probe = presence.lock(waits.presence_ms, &why);
    // Jobs left by an earlier run stay: the queue program started below prints them too.
    if (add_to_print_queue(cmdline, std::time(nullptr), error) != 0) return -1;
    if (probe == nm_wait::error) {
        error = why;  // the job waits for the next queue program
        return -1;
    }
    if (probe == nm_wait::obtained) {
        presence.unlock();
        const char* argv[] = {program.c_str(), nullptr};
        pid_t pid = proc_spawn(program.c_str(), argv, nullptr, false);
        if (pid < 0) {
            error = "Can't create process \"" + program + "\", errno = " + std::to_string(errno);
            return -1;
        }
        proc_reap_in_background(pid, nullptr);
    }
    return 0;
}

int take_from_print_queue(std::string& cmdline, std::string& error, const queue_waits& waits) {
    named_mutex queue(queue_lock_name);
    if (!lock_queue(queue, waits.queue_ms, error)) return -1;
    auto jobs = jobs_of_queue();
    if (jobs.empty()) return 0;
    if (!ks_delete_value(user, queue_key, jobs.front().first)) {
        error = "Can't delete registry item(" + jobs.front().first + "), errid:" + std::to_string(errno) +
                ". Method(GetFromPrintQueue)";
        return -1;
    }
    cmdline = jobs.front().second;
    return 1;
}

int count_print_queue(named_mutex& presence, std::string& error, const queue_waits& waits) {
    named_mutex queue(queue_lock_name);
    if (!lock_queue(queue, waits.queue_ms, error)) return -1;
    int n = static_cast<int>(jobs_of_queue().size());
    if (n == 0) presence.unlock();
    return n;
}

bool list_print_queue(std::vector<std::pair<std::string, std::string>>& jobs, std::string& error,
                      const queue_waits& waits) {
    named_mutex queue(queue_lock_name);
    if (!lock_queue(queue, waits.queue_ms, error)) return false;
    jobs = jobs_of_queue();
    return true;
}

void cancel_print_job(const std::string& name) {
    std::string data;
    if (!ks_get(user, queue_key, name, data) || data.empty()) return;
    if (!ks_delete_value(user, queue_key, name)) return;
    std::string xml = cmdline_value(data, "xml"), xsl = cmdline_value(data, "xsl");
    if (!xml.empty()) unlink(xml.c_str());
    if (!xsl.empty()) unlink(xsl.c_str());
}
