#include "viewer/program/port_print.h"

#include "platform/printq/printq.h"
#include "viewer/program/desktop.h"
#include "viewer/program/print_env.h"
#include "viewer/program/run_state.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

print_job_files::~print_job_files() {
    for (const std::string& f : files)
        if (!f.empty()) ::unlink(f.c_str());
}

port_print_job::~port_print_job() {
    std::string error;
    end_raw_document(error);
}

std::string viewer_user_name() {
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name[0]) return found->pw_name;
    return {};
}

std::string local_port_printer_name() { return "LRLP_" + viewer_user_name(); }

void port_print_job::addLocalPrinter(const std::string& target, std::string& error) {
    error.clear();
    target_printer = target;
    port_file.clear();
    local_printer.clear();
    if (target.empty()) return void(error = "Can't find the printer");
    std::string user = viewer_user_name();
    if (user.empty()) return void(error = "Can't current user name. errid:" + std::to_string(errno) + ", Method(addLocalPrinter)");
    std::string candidate = "LRLP_" + user;
    if (strcasecmp(target.c_str(), candidate.c_str()) == 0)
        return void(error = "Can't select local printer(" + target + ") to print. Method(addLocalPrinter)");
    // The raw document goes to an installed printer of the print system.
    std::string installed = resolve_printer_name(target);
    if (installed.empty())
        return void(error = "Error:OpenPrinter(" + target + "), errid:0, Method(getPrinterDevice) Method(addLocalPrinter)");
    target_printer = installed;
    std::string port = the_view.work_folder + "/" + user + "largePt";
    if (::access(port.c_str(), F_OK) == 0 && ::unlink(port.c_str()) != 0)
        return void(error = "Can't access localport(" + port + "), errid:" + std::to_string(errno) + ". Method(addLocalPrinter)");
    port_file = port;
    local_printer = candidate;
}

void port_print_job::writeToPort(const std::string& printer, const std::string& document, std::string& error) {
    error.clear();
    int status = 0;
    raw = printq_open(printer.c_str(), document.empty() ? "XML Report" : document.c_str(), &status);
    if (!raw)
        error = "Error: OpenPrinter(" + printer + "), errid:" + std::to_string(status) + ", Method(writeToPort)";
}

void port_print_job::SendToPrinter(const std::string& file, std::string& error) {
    error.clear();
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return void(error = "Can't open file:" + file + ", errid:" + std::to_string(errno) + ", Method(sendtoprinter)");
    char block[1024];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "Can't open file:" + file + ", errid:" + std::to_string(errno) + ", Method(sendtoprinter)";
            break;
        }
        if (n == 0) break;
        int status = 0;
        if (!raw || printq_write(raw, block, static_cast<size_t>(n), &status) != 0) {
            error = "Error: WriterPrinter, Method(SendToPrinter)";
            break;
        }
    }
    ::close(fd);
}

void port_print_job::end_raw_document(std::string& error) {
    error.clear();
    if (!raw) return;
    int status = 0;
    if (printq_close(raw, &status) != 0) error = "Error: EndDocPrinter, errid:" + std::to_string(status) + ", Method(writeToPort)";
    raw = nullptr;
}

void port_print_job::send_port_file(const std::string& title, std::string& error) {
    error.clear();
    if (documents == 0) {
        // no document is opened for a file that cannot be read: it would stay empty in the queue
        int fd = ::open(port_file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return void(error = "Can't open file:" + port_file + ", errid:" + std::to_string(errno) + ", Method(sendtoprinter)");
        ::close(fd);
        writeToPort(target_printer, title, error);
        ++documents;
    }
    if (error.empty()) {
        SendToPrinter(port_file, error);
        ::unlink(port_file.c_str());
        if (error.empty()) return;
    }
    std::string ignored;
    end_raw_document(ignored);
}

bool port_print_job::port_file_ready() const {
    return !port_file.empty() && ::access(port_file.c_str(), F_OK) == 0 && can_open_exclusive(port_file) == 0;
}
