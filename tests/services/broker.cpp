/*
 * Gives the tests a loopback listener, line-based links over the connections it accepts, and child
 * processes to talk to. The constructor already listens, so a program started afterwards can
 * connect before the test accepts it. The first connection goes into the broker's own link part,
 * while further ones are handed out as separate links. Each link buffers what it has received
 * beyond the current line, so later reads look there before the socket. A child is reaped either
 * by wait or by its destructor.
 */
#include "tests/services/broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/support.h"
#include "tests/support/argv.h"

test_broker::test_broker() {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel pick a free port, so test programs running side by side do not
    // collide; getsockname below reads the number back.
    a.sin_port = 0;
    // Room for a manager and the services it starts, all connecting at once.
    if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 64) != 0) return;
    socklen_t n = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
}

test_broker::~test_broker() {
    close_client();
    if (listen_ >= 0) ::close(listen_);
}

int test_broker::accept_fd(int seconds) {
    pollfd p{listen_, POLLIN, 0};
    // A timeout (0) and a poll error (-1) both end as -1, and accept4 is reached only with a
    // connection waiting.
    if (poll(&p, 1, seconds * 1000) != 1) return -1;
    return accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
}

std::unique_ptr<broker_link> test_broker::accept_link(int seconds) {
    int fd = accept_fd(seconds);
    if (fd < 0) return nullptr;
    return std::make_unique<broker_link>(fd);
}

bool test_broker::accept_client(int seconds) {
    int fd = accept_fd(seconds);
    // Adopted even when it is -1: a wait that timed out also drops the connection held before.
    adopt(fd);
    return fd >= 0;
}

broker_link::~broker_link() { close(); }

void broker_link::close() { adopt(-1); }

void broker_link::adopt(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    // Bytes left over from the old connection must not show up as the first line of the new one.
    pending_.clear();
}

void broker_link::send_bytes(const std::string& bytes) {
    size_t done = 0;
    // send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL turns a
    // vanished peer into an error return where SIGPIPE would end the test program.
    while (fd_ >= 0 && done < bytes.size()) {
        ssize_t w = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (w <= 0) return;
        done += size_t(w);
    }
}

bool broker_link::read_line(std::string* line, int seconds) {
    // The deadline is fixed once, so a peer that trickles bytes without a line end cannot stretch
    // the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // The buffer is searched first: when "a\nb\n" arrives in one recv, this call returns "a"
        // and the next returns "b" without touching the socket.
        size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            *line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || fd_ < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) != 1) return false;
        char buf[65536];
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return false;
        pending_.append(buf, size_t(n));
    }
}

std::string broker_link::ask(const std::string& request, int seconds) {
    send_bytes(request + "\n");
    std::string line, all;
    if (!read_line(&line, seconds)) return "(no reply)";
    all = line;
    // A call that found its procedure is followed by "ready".
    std::string word = request.substr(0, request.find_first_of(" \t"));
    // The command word is compared in lower case, so "CALL f" waits for its second line as well
    // and comes back as "first|second".
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (word == "call" && line.find("Called function not found") == std::string::npos) {
        if (!read_line(&line, seconds)) return all + "|(no ready)";
        all += "|" + line;
    }
    return all;
}

bool broker_link::peer_closes(int seconds) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, seconds * 1000) != 1) return false;
    char c;
    // recv gives 0 only at the orderly end of the stream; a byte received or a reset connection
    // counts as not closed.
    return recv(fd_, &c, 1, 0) == 0;
}

service_process::service_process(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& dir, const std::string& root) {
    err_path_ = dir + "/service.err";
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv = argv_of(words);
    pid_ = fork();
    // In the child, 127 reports a failed setup or exec. _exit leaves out the exit handlers and the
    // buffered output that fork copied from the test program.
    if (pid_ == 0) {
        int fd = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int out = open("/dev/null", O_WRONLY);
        if (fd < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(out, 1);
        dup2(fd, 2);
        setenv("TALVEX", root.c_str(), 1);
        setenv("TVXPATH", "", 1);
        unsetenv("DATADIR");
        execv(program.c_str(), argv.data());
        _exit(127);
    }
}

service_process::~service_process() {
    // Once reaped, the process number may belong to another process, so no signal is sent to it
    // any more.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

int service_process::wait(int seconds) {
    if (pid_ <= 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // WNOHANG returns 0 while the child still runs. At the deadline the child is killed and reaped
    // here, which leaves the destructor nothing to do.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            reaped_ = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reaped_ = true;
    // A child ended by SIGTERM (15) gives 143, apart from the exit statuses a test normally
    // expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void service_process::signal(int sig) {
    if (pid_ > 0 && !reaped_) kill(pid_, sig);
}

std::string service_process::error_output() const { return read_file(err_path_); }
