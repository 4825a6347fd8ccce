// The lines of a program's output or of a file, for tests that compare them one by one.
#pragma once

#include <string>
#include <vector>

// The lines of text, each without its line feed; a last line without one is a line too.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}
