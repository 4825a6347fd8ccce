// Searches of a program's output or of a file's text, as the tests make them.
#pragma once

#include <string>

// Whether the text holds the part.
inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How many times `what` appears in the text (overlapping appearances counted).
inline int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
