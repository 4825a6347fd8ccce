// Small SMTP and POP3 servers on loopback for the mail client's tests: each answers the
// connections of one test, on a port of its own, and stops when the test ends.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fake_mail {

// A line-based server on 127.0.0.1 that answers each connection through `talk`; it stops when
// the test ends or after 30 seconds.
class fake_server {
public:
    using talker = std::function<void(fake_server&, int)>;
    // The port stays 0 in the address, so the system picks a free one and getsockname reads it
    // back. Listening starts before the thread does, so a client can connect as soon as the
    // constructor returns.
    explicit fake_server(talker talk) : talk_(std::move(talk)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 4);
        socklen_t n = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        // Started last, because serve uses the listener at once.
        thread_ = std::thread([this] { serve(); });
    }
    ~fake_server() {
        // The order matters: the flag ends the loop, the join waits for a conversation still
        // running, and only then is the listener closed, so the thread never polls a closed
        // descriptor.
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    int port() const { return port_; }

    // One line from the client without its CR LF; false when the client went.
    bool line(int fd, std::string& out) {
        out.clear();
        char c;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // Waits up to 5 seconds for each byte, so a silent client cannot hold the thread for
            // good. A line cut short is not logged.
            if (poll(&p, 1, 5000) <= 0 || read(fd, &c, 1) != 1) return false;
            if (c == '\n') break;
            out += c;
        }
        if (!out.empty() && out.back() == '\r') out.pop_back();
        // The test may call log() while the server thread is still adding lines.
        std::lock_guard<std::mutex> g(m_);
        log_ += out + "\n";
        return true;
    }
    void say(int fd, const std::string& text) {
        ssize_t r = write(fd, text.data(), text.size());
        (void)r;
    }
    std::string log() {
        std::lock_guard<std::mutex> g(m_);
        return log_;
    }
    // These three are used by the talkers without the lock, so a test has to fill the mailbox
    // before it connects and read the results after the conversation.
    std::string data;                      // SMTP: the message texts received
    std::vector<std::string> messages;     // POP3: the mailbox
    std::vector<std::string> passwords;    // POP3: the passwords given

private:
    // Serves one connection at a time; others wait in the queue of the listener.
    void serve() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd p{listener_, POLLIN, 0};
            // The short wait lets an idle server notice stop_ within about 50 ms.
            if (poll(&p, 1, 50) <= 0) continue;
            int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            // The talker only returns when it is done; the descriptor is closed here, not by the
            // talker.
            talk_(*this, fd);
            close(fd);
        }
    }
    talker talk_;
    int listener_ = -1, port_ = 0;
    // Atomic because the destructor sets it while the server thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::string log_;
};

// Compares the first four characters as they are, so commands have to come in upper case.
inline void smtp_talk(fake_server& s, int fd) {
    s.say(fd, "220 fake ESMTP\r\n");
    std::string l;
    while (s.line(fd, l)) {
        std::string verb = l.substr(0, 4);
        if (verb == "EHLO" || verb == "HELO" || verb == "MAIL" || verb == "RCPT") {
            s.say(fd, "250 OK\r\n");
        } else if (verb == "DATA") {
            s.say(fd, "354 go on\r\n");
            std::string text;
            char c;
            // Reads byte by byte past line(), so the message text does not enter the log. The
            // closing dot line stays at the end of the text.
            while (text.size() < 5 || text.compare(text.size() - 5, 5, "\r\n.\r\n") != 0) {
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, 5000) <= 0 || read(fd, &c, 1) != 1) return;
                text += c;
            }
            s.data += text;
            s.say(fd, "250 queued\r\n");
        } else if (verb == "QUIT") {
            s.say(fd, "221 bye\r\n");
            return;
        } else {
            s.say(fd, "502 no\r\n");
        }
    }
}

// POP3: messages marked DELE go at QUIT.
inline void pop3_talk(fake_server& s, int fd) {
    s.say(fd, "+OK ready\r\n");
    // Sized once per connection. Deleted messages keep their place, so numbers stay stable: with 2
    // of 3 deleted, LIST shows 1 and 3.
    std::vector<bool> deleted(s.messages.size(), false);
    std::string l;
    while (s.line(fd, l)) {
        std::string verb = l.substr(0, 4);
        // "RETR 2" gives 2; a command without an argument gives 0, which is never valid.
        int n = l.size() > 5 ? std::atoi(l.c_str() + 5) : 0;
        // The range is tested first, because the index into deleted relies on it.
        bool valid = n >= 1 && size_t(n) <= s.messages.size() && !deleted[size_t(n - 1)];
        if (verb == "CAPA") {
            s.say(fd, "+OK\r\nUSER\r\n.\r\n");
        } else if (verb == "USER") {
            s.say(fd, "+OK\r\n");
        } else if (verb == "PASS") {
            s.passwords.push_back(l.substr(5));
            s.say(fd, "+OK\r\n");
        } else if (verb == "LIST") {
            std::string t = "+OK\r\n";
            for (size_t i = 0; i < s.messages.size(); ++i)
                if (!deleted[i]) t += std::to_string(i + 1) + " " + std::to_string(s.messages[i].size()) + "\r\n";
            s.say(fd, t + ".\r\n");
        } else if (verb == "RETR" && valid) {
            // The final dot is added directly, so a stored message has to end in CR LF itself.
            s.say(fd, "+OK\r\n" + s.messages[size_t(n - 1)] + ".\r\n");
        } else if (verb == "DELE" && valid) {
            deleted[size_t(n - 1)] = true;
            s.say(fd, "+OK\r\n");
        } else if (verb == "QUIT") {
            std::vector<std::string> kept;
            for (size_t i = 0; i < s.messages.size(); ++i)
                if (!deleted[i]) kept.push_back(s.messages[i]);
            // A client that leaves without QUIT never gets here, and the mailbox keeps its
            // messages.
            s.messages = kept;
            s.say(fd, "+OK\r\n");
            return;
        } else {
            s.say(fd, "-ERR\r\n");
        }
    }
}

}  // namespace fake_mail
