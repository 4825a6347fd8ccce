/*
 * Runs the viewer as a child process and follows it through pid_, where a value of 0 or less means
 * no process. start() overwrites pid_, so release() has to come before the next start.
 */
#include "shell/viewer/spoolkeeper/job_printer.h"

#include "platform/process/spawn.h"
#include "viewer/common/cmdline.h"

#include <cerrno>
#include <csignal>

namespace {

// The first quoted path of a command line ("" when there is none).
std::string first_path(const std::string& cmdline) {
    // "/opt/v" with its quotes gives /opt/v; a command line that does not begin with a quote gives
    // "", and start() then reports ENOENT.
    size_t p = cmdline.find_first_not_of(' ');
    if (p == std::string::npos || cmdline[p] != '"') return "";
    size_t q = cmdline.find('"', p + 1);
    return q == std::string::npos ? "" : cmdline.substr(p + 1, q - p - 1);
}

class viewer_printer : public job_printer {
public:
    ~viewer_printer() override { release(); }
    bool start(const std::string& cmdline, int& error_number) override {
        const std::string program = first_path(cmdline);
        if (program.empty()) {
            error_number = ENOENT;
            return false;
        }
        const std::string args = cmdline_argument_text(cmdline);
        // The whole argument text is passed as one single argument.
        const char* argv[] = {program.c_str(), args.c_str(), nullptr};
        pid_ = proc_spawn(program.c_str(), argv, nullptr, false);
        if (pid_ < 0) {
            error_number = errno;
            return false;
        }
        return true;
    }
    bool running(int ms) override {
        int code = 0;
        return pid_ > 0 && proc_wait(pid_, ms, &code) == 0;
    }
    void stop() override {
        if (pid_ <= 0) return;
        int code = 0;
        ::kill(pid_, SIGTERM);
        // SIGTERM gets up to 2000 ms to work before SIGKILL follows.
        if (proc_wait(pid_, 2000, &code) == 1) return;
        ::kill(pid_, SIGKILL);
        proc_wait(pid_, -1, &code);
    }
    void release() override {
        // A viewer that still prints is handed over for reaping, so this does not wait for its
        // end.
        if (pid_ > 0 && running(0)) proc_reap_in_background(pid_, nullptr);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

}  // namespace

std::unique_ptr<job_printer> make_viewer_printer() { return std::make_unique<viewer_printer>(); }
