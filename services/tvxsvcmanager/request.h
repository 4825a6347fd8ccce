// One request of the broker to the service manager and its reply.
#pragma once

#include <string>

#include "services/api/text.h"

struct api_request {
    bool is_command = false;  // a system command (not a call request, not a blank line)
    std::string command;      // the command word
    kv_list request;          // the pairs in parentheses
    int status = 0;
    std::string message;      // empty when none
    kv_list reply;

    api_request();
    ~api_request();
    api_request(const api_request&) = delete;
    api_request& operator=(const api_request&) = delete;
    void clear();
};

// Splits a request line into its command word and its list: -1 for an empty line, else 0.
int parse_request(api_request* r, const std::string& line);
// "status=n[,message="text"][ (pairs)]", without the line feed.
std::string format_reply(const api_request& r);
