#include "services/api/proto.h"

#include <cstring>

void request_reader::begin_line() {
    line_.clear();
    overflow_ = false;
}

bool request_reader::take_line(std::string* line) {
    int i = 0;
    bool done = false;
    for (; i < pending_ && !done; ++i) {
        unsigned char c = static_cast<unsigned char>(recv_[i]);
        if (c == '\r') continue;
        if (c == '\n') {
            done = true;
            continue;
        }
        if (int(line_.size()) < max_ - 1) line_ += c < 32 ? ' ' : char(c);
        else overflow_ = true;
    }
    std::memmove(recv_, recv_ + i, size_t(pending_ - i));
    pending_ -= i;
    if (!done) return false;
    *line = line_;
    line_.clear();
    return true;
}

std::string reply_message(int status, const std::string& message) {
    return "status=" + std::to_string(status) + ",message=\"" + message + "\"\n";
}

std::string reply_status(int status) { return "status=" + std::to_string(status) + "\n"; }

std::string quote_value(const std::string& value) {
    std::string q = "\"";
    for (char c : value) {
        q += c;
        if (c == '"') q += '"';
    }
    return q + "\"";
}
