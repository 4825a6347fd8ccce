// A broker for the tests of the API programs: it listens on 127.0.0.1 (port 0), takes the
// program's connection, sends request bytes as scripted and reads the reply lines.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

// One connection the broker took: request lines out, reply lines in.
class broker_link {
public:
    explicit broker_link(int fd = -1) : fd_(fd) {}
    ~broker_link();
    broker_link(const broker_link&) = delete;
    broker_link& operator=(const broker_link&) = delete;
    // Sends bytes as they are.
    void send_bytes(const std::string& bytes);
    // The next line without its LF; false when none came within seconds or the peer closed.
    bool read_line(std::string* line, int seconds = 20);
    // A request line and its reply lines (two for a call that found its procedure).
    std::string ask(const std::string& request, int seconds = 20);
    // True when the peer closes the connection within seconds without sending anything.
    bool peer_closes(int seconds = 20);
    // Closes the connection and drops what was read of it; with no connection every read fails.
    void close();

protected:
    // Takes fd as the connection in place of the one held.
    void adopt(int fd);

private:
    int fd_ = -1;
    std::string pending_;
};

// The listening broker; as a link it talks to the program that connected first.
class test_broker : public broker_link {
public:
    test_broker();
    ~test_broker();
    int port() const { return port_; }
    // Waits at most seconds for the program to connect.
    bool accept_client(int seconds = 20);
    // Takes one more connection (a process started by the first peer), or null after seconds.
    std::unique_ptr<broker_link> accept_link(int seconds = 20);
    void close_client() { close(); }

private:
    int accept_fd(int seconds);
    int listen_ = -1, port_ = 0;
};

// A tvxservice process with its standard error caught in a file.
class service_process {
public:
    // Starts program with args in dir, TALVEX set to root.
    service_process(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                    const std::string& root);
    ~service_process();
    // Its exit status (0 to 255), -1 when it has not ended within seconds (it is then killed),
    // 128 + n after signal n.
    int wait(int seconds = 30);
    void signal(int sig);
    std::string error_output() const;

private:
    pid_t pid_ = -1;
    std::string err_path_;
    bool reaped_ = false;
};
