// The line protocol between the broker and the API programs: the request-line reader and the
// replies' form. The socket side is in net.h.
#pragma once

#include <cstdint>
#include <string>

// Request lines out of the bytes received: a CR is dropped wherever it occurs, LF ends the line,
// any other byte below 32 becomes a blank. A line longer than max_len - 1 characters is marked
// overflowed and its surplus discarded up to its LF.
class request_reader {
public:
    explicit request_reader(int max_len) : max_(max_len) {}
    // Room for received bytes: a block of recv_room() bytes at recv_end(); then received(n).
    char* recv_end() { return recv_ + pending_; }
    int recv_room() const { return int(sizeof recv_) - pending_; }
    void received(int n) { pending_ += n; }
    // Consumes the bytes received: true with a whole line in *line (and overflowed() for it),
    // false when more bytes are needed.
    bool take_line(std::string* line);
    bool overflowed() const { return overflow_; }
    // A new line starts: no characters stored, no overflow.
    void begin_line();

private:
    char recv_[16384];
    int pending_ = 0;  // received bytes not yet consumed
    int max_;
    std::string line_;
    bool overflow_ = false;
};

// "status=-1,message=\"text\"\n": the message as it is.
std::string reply_message(int status, const std::string& message);
// "status=n\n".
std::string reply_status(int status);
// A value between double quotes, every double quote inside it doubled.
std::string quote_value(const std::string& value);
