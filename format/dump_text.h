// The text the table dumpers build: printf-style pieces appended to one string.
#pragma once

#include <string>

struct dump_text {
    std::string out;
    void put(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};
