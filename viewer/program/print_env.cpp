#include "viewer/program/print_env.h"

#include "platform/printq/printq.h"
#include "viewer/common/util.h"

#include <cstdlib>
#include <strings.h>
#include <unistd.h>

const char* const print_mutex_name = "leafscopeprint";
const char* const default_printer_name = "DEFAULTPRINTER";
printer_control the_printer;

std::vector<std::string> list_printers() { return printq_queue_names(); }

std::string resolve_printer_name(const std::string& name) {
    if (name.empty()) return {};
    for (const std::string& p : list_printers())
        if (strcasecmp(p.c_str(), name.c_str()) == 0) return p;
    return {};
}

int lock_print_mutex(int ms) {
    nm_wait w = the_printer.print_mutex.lock(ms);
    return w == nm_wait::timed_out ? 0 : 1;
}

int lock_print_mutex_wait(std::string& error) {
    error.clear();
    int seconds = viewer_wait_seconds();
    std::string reason;
    switch (the_printer.print_mutex.lock(seconds * 1000, &reason)) {
    case nm_wait::obtained: return 0;
    case nm_wait::error: error = "Can't create the print mutex. " + reason; return -1;
    case nm_wait::timed_out: break;
    }
    error = "Another report has been printing for " + std::to_string(seconds) +
            " seconds. This report is not printed.";
    return 1;
}

void unlock_print_mutex() { the_printer.print_mutex.unlock(); }

int lock_locker(const std::string& name, int ms) {
    unlock_locker();
    auto m = std::make_unique<named_mutex>(name);
    switch (m->lock(ms)) {
    case nm_wait::obtained: the_printer.locker = std::move(m); return 1;
    case nm_wait::error: return 1;
    case nm_wait::timed_out: break;
    }
    return 0;
}

void unlock_locker() {
    if (the_printer.locker) the_printer.locker->unlock();
    the_printer.locker.reset();
}

void set_info_file(const std::string& path) {
    the_printer.info_file = !path.empty() && ::access(path.c_str(), F_OK) == 0 ? path : std::string();
}

bool info_file_gone() {
    return !the_printer.info_file.empty() && ::access(the_printer.info_file.c_str(), F_OK) != 0;
}

void restore_print_environment() {
    if (the_printer.restored) return;
    the_printer.restored = 1;
    if (!the_printer.info_file.empty()) ::unlink(the_printer.info_file.c_str());
    unlock_locker();
    unlock_print_mutex();
}
