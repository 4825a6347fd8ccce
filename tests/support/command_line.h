// A program's command line as its main and its option parsers take it: the program's name, then
// the words.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct command_line {
    std::vector<const char*> argv;

    // The words must outlive the command line.
    command_line(const char* program, const std::vector<std::string>& words) : argv{program} {
        for (const std::string& w : words) argv.push_back(w.c_str());
    }
    int argc() const { return static_cast<int>(argv.size()); }
    const char* const* data() const { return argv.data(); }
};

// The words after the program's name, each followed by a blank: how a case of a parameterised
// test names itself in its messages.
inline void print_words(const std::vector<std::string>& words, std::ostream* os) {
    for (const std::string& w : words) *os << w << ' ';
}
