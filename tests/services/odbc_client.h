// The client side of the data server's channel, for the tests: makes the area and its three
// semaphores (named objects with names of its own, or the fixed names, mode 0600; or inherited
// eventfds and a memfd), starts the real tvxdatasrv on them, and speaks the protocol: it posts
// area-free once before the first reply and once after taking each reply out of the area.
#pragma once

#include <semaphore.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "services/tvxdatasrv/odbc_msg.h"

struct odbc_reply {
    bool got = false;  // false: no reply came (the server ended or did not answer in time)
    int status = 0;
    int count = 0;
    std::string payload;
};

class odbc_client {
public:
    enum class channel_kind { named, fixed, inherited };
    // prefix: the object names' prefix (unique per test unless given).
    explicit odbc_client(channel_kind kind = channel_kind::named, const std::string& prefix = "",
                         int area_size = OM_AREA_SIZE);
    ~odbc_client();  // kills a server still running and removes the objects
    odbc_client(const odbc_client&) = delete;
    odbc_client& operator=(const odbc_client&) = delete;

    // The command line for the channel: "-n" and the four names, "-x", or "-b" and four numbers.
    std::vector<std::string> channel_args() const;
    // Starts bin/tvxdatasrv on the channel with the environment settings ("NAME=value"; "NAME"
    // alone removes the variable). False when it cannot start.
    bool start(const std::vector<std::string>& env) { return start_with(env, channel_args()); }
    // The same with a command line of the test's own.
    bool start_with(const std::vector<std::string>& env, const std::vector<std::string>& args);
    pid_t server_pid() const { return pid_; }

    // Writes a request into the area and posts it; length < 0 takes the payload's length, any
    // other value is written into the header as it is.
    void send(int op, int id, const std::string& payload = "", int length = -1);
    // The next reply, waiting at most `seconds` (and not at all once the server has ended).
    odbc_reply reply(int seconds = 20);
    // The same into r, whose payload keeps its room from one reply to the next (as a driver
    // copies each row into the same bound buffers): r.got.
    bool reply_into(odbc_reply& r, int seconds = 20);
    // A request and its one reply.
    odbc_reply call(int op, int id, const std::string& payload = "");
    bool call_into(odbc_reply& r, int op, int id, const std::string& payload = "");
    // A request and every reply up to and including the first with count 0 (Get Col Info).
    std::vector<odbc_reply> call_until_closing(int op, int id);
    // Op 19 and then op 1 with the connection string: the connect reply.
    odbc_reply connect(const std::string& text);

    // Waits for the server to end: its exit code (0 to 255), 128 + signal, or -1 when it has not
    // ended within `seconds`.
    int exit_code(int seconds = 20);
    // The text the server wrote on standard error and output so far.
    std::string server_errors() const;

    // The names of the objects (named kinds).
    const std::string& name(int i) const { return names_[i]; }

private:
    bool server_running();

    channel_kind kind_;
    std::string names_[4];  // request, area free, reply, area
    sem_t* sems_[3] = {};
    int event_fds_[3] = {-1, -1, -1};
    int area_fd_ = -1;
    unsigned char* area_ = nullptr;
    pid_t pid_ = -1;
    int exit_ = -1;
    std::string errors_path_;
    bool area_free_posted_ = false;
};
