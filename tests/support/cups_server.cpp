/*
 * Runs a private cupsd out of a fresh temporary folder and takes it down again. The constructor
 * writes the configuration before it starts the process, polls the socket until a connection
 * succeeds, and lastly forks a watchdog that holds the reading end of a pipe. Job counts are asked
 * over a new connection to that socket each time, while printed bytes land in files of the same
 * folder. stop() ends the watchdog, the scheduler and the folder in that order and marks each as
 * gone, so the destructor may call it again.
 */
#include "tests/support/cups_server.h"
#include "tests/support/spawn_logged.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// A queue that passes its jobs through unchanged: the one filter copies the document as it is.
// (A queue without any description runs no filter, and then nothing reaches a file device.)
const char* const pass_through_ppd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PASSTHRU.PPD"
*Manufacturer: "Test"
*Product: "(Pass-through)"
*ModelName: "Pass-through"
*ShortNickName: "Pass-through"
*NickName: "Pass-through"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
)PPD";

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A completed connect proves that the scheduler listens, which the mere presence of the socket
// file would not.
bool can_connect(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// The jobs of the scheduler at socket, which = CUPS_WHICHJOBS_*.
int count_jobs(const std::string& socket, const char* queue, int which) {
    // Without a connection the result is -1, which callers must keep apart from 0, no jobs.
    http_t* http = httpConnect2(socket.c_str(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!http) return -1;
    cups_job_t* jobs = nullptr;
    // A null queue asks for the jobs of all queues, and the 0 for those of all users.
    int n = cupsGetJobs2(http, &jobs, queue, 0, which);
    cupsFreeJobs(n, jobs);
    httpClose(http);
    return n;
}

}  // namespace

std::string cupsd_program() {
    for (const char* p : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd"})
        if (::access(p, X_OK) == 0) return p;
    return "";
}

cups_server::cups_server(const std::vector<std::string>& queues) {
    std::string cupsd = cupsd_program();
    if (cupsd.empty()) throw std::runtime_error("cupsd not installed (Debian package cups)");
    // mkdtemp fills in the X's in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/tvxcups.XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    // The filters run as the scheduler's unprivileged user when it runs as root: they must
    // reach the spooled documents.
    ::chmod(dir_.c_str(), 0755);
    for (const char* d : {"spool", "tmp", "cache", "state", "ppd", "out"}) std::filesystem::create_directory(dir_ + "/" + d);
    socket_ = dir_ + "/cups.sock";
    // MaxJobs 0 lifts the limit on kept jobs and PreserveJobHistory keeps ended ones listed;
    // ended_jobs() counts from that history.
    write_text(dir_ + "/cupsd.conf",
               "Listen " + socket_ + "\n"
               "LogLevel debug\n"
               "Browsing No\n"
               "WebInterface No\n"
               "DefaultAuthType None\n"
               "MaxJobs 0\n"
               "PreserveJobHistory Yes\n"
               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
               "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n");
    // Spool, state, cache and logs all move under dir_, away from those of an installed scheduler.
    // FileDevice Yes is what admits the file: devices of the queues.
    write_text(dir_ + "/cups-files.conf",
               "ServerRoot " + dir_ + "\n"
               "RequestRoot " + dir_ + "/spool\n"
               "TempDir " + dir_ + "/tmp\n"
               "StateDir " + dir_ + "/state\n"
               "CacheDir " + dir_ + "/cache\n"
               "ServerBin /usr/lib/cups\n"
               "DataDir /usr/share/cups\n"
               "ErrorLog " + dir_ + "/error_log\n"
               "AccessLog " + dir_ + "/access_log\n"
               "PageLog " + dir_ + "/page_log\n"
               "FileDevice Yes\n");
    std::string printers;
    for (auto& q : queues) {
        printers += "<Printer " + q + ">\nDeviceURI file://" + device(q) +
                    "\nState Idle\nAccepting Yes\nShared No\n</Printer>\n";
        write_text(dir_ + "/ppd/" + q + ".ppd", pass_through_ppd);
    }
    write_text(dir_ + "/printers.conf", printers);

    std::string conf = dir_ + "/cupsd.conf", files = dir_ + "/cups-files.conf", log = dir_ + "/cupsd.out";
    // With -f cupsd stays in the foreground, so the pid from the spawn is the scheduler's own and
    // can be waited for and signalled.
    std::vector<std::string> args{cupsd, "-f", "-c", conf, "-s", files};
    pid_t pid;
    if (spawn_logged(args, log, &pid) != 0) {
        // A constructor that throws gets no destructor call, so the folder must be removed here.
        std::filesystem::remove_all(dir_);
        throw std::runtime_error("cupsd could not be started");
    }
    pid_ = pid;
    bool up = false;
    for (int i = 0; i < 300 && !up; ++i) {
        // Notices and reaps a scheduler that exits while starting, instead of waiting out the 300
        // rounds of 50 ms (15 seconds). The pid becomes -1 so that stop() does not signal a number
        // the system may have given to another process.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        up = can_connect(socket_);
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!up) {
        // The logs lie in the folder that stop() deletes, so their ends are printed first.
        std::cerr << read_tail(log) << read_tail(dir_ + "/error_log");
        stop();
        throw std::runtime_error("cupsd did not start");
    }
    // A watchdog stops the scheduler and removes its folder when this process ends in any way:
    // it waits for the end of a pipe whose writing end only this process holds (an orderly
    // stop writes a byte first and does the work itself).
    int fds[2];
    // O_CLOEXEC keeps programs started later from inheriting the writing end, which would hold
    // back the end of file after this process dies. If the pipe or the fork fails, the server runs
    // on without a watchdog and watch_fd_ stays -1.
    if (pipe2(fds, O_CLOEXEC) == 0) {
        // Only async-signal-safe calls in the child: the test program may have threads.
        const char* dir = dir_.c_str();
        pid_t server = pid_;
        pid_t w = fork();
        if (w == 0) {
            ::close(fds[1]);
            // The child had to close its copy of the writing end, or its own read would never see
            // the end of file. The read gives 1 for an orderly stop and 0 when the parent is gone.
            char b = 0;
            ssize_t n;
            while ((n = ::read(fds[0], &b, 1)) < 0 && errno == EINTR) {
            }
            if (n == 1) _exit(0);  // stopped in order by this process
            ::kill(server, SIGTERM);
            // A fixed pause of half a second, because the scheduler is the test process's child
            // and the watchdog cannot waitpid for it.
            struct timespec half = {0, 500000000};
            nanosleep(&half, nullptr);
            ::kill(server, SIGKILL);
            execl("/bin/rm", "rm", "-rf", dir, static_cast<char*>(nullptr));
            _exit(0);
        }
        ::close(fds[0]);
        if (w > 0) {
            watchdog_ = w;
            watch_fd_ = fds[1];
        } else {
            ::close(fds[1]);
        }
    }
}

cups_server::~cups_server() { stop(); }

void cups_server::stop() {
    // The watchdog is dismissed first, so that it cannot signal the scheduler's pid after that has
    // been reaped below.
    if (watch_fd_ >= 0) {
        char b = 1;
        (void)!::write(watch_fd_, &b, 1);
        ::close(watch_fd_);
        watch_fd_ = -1;
        while (waitpid(watchdog_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status;
        bool ended = false;
        // Allows 100 rounds of 20 ms, about 2 seconds, for an orderly end before SIGKILL.
        for (int i = 0; i < 100 && !ended; ++i) {
            ended = waitpid(pid_, &status, WNOHANG) == pid_;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    if (!dir_.empty()) {
        // The overload with an error_code reports failure without throwing; the destructor comes
        // through here, and an exception leaving it would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
}

std::string cups_server::device(const std::string& queue) const { return dir_ + "/out/" + queue + ".prn"; }

bool cups_server::idle() const {
    for (int i = 0; i < 600; ++i) {
        // A failed query gives -1 and is retried just like a positive count; only 0 ends the wait
        // early.
        int n = count_jobs(socket_, nullptr, CUPS_WHICHJOBS_ACTIVE);
        if (n == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int cups_server::ended_jobs(const std::string& queue) const {
    return count_jobs(socket_, queue.c_str(), CUPS_WHICHJOBS_COMPLETED);
}

// The file is removed, not truncated. One that does not exist is no error.
void cups_server::clear(const std::string& queue) const { std::filesystem::remove(device(queue)); }

cups_server* shared_cups_server() {
    static cups_server* server = nullptr;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed start is not repeated and later callers get null at
        // once.
        tried = true;
        try {
            server = new cups_server({"q1", "q2"});
            static bool at_exit = (std::atexit([] { delete server; }), true);
            (void)at_exit;
        } catch (const std::exception& e) {
            std::cerr << "CUPS test server: " << e.what() << "\n";
        }
    }
    return server;
}
