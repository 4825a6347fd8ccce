// The argument vector that exec and main take, made from words.
#pragma once

#include <string>
#include <vector>

// Pointers to the words' texts, ended by a null pointer; valid while the words live unchanged.
inline std::vector<char*> argv_of(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    return argv;
}
