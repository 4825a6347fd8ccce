// Reads a text file line by line with a fixed line limit. A line longer than the limit is
// skipped whole: its tail is never taken for a line of its own.
#pragma once

#include <cstdio>
#include <string>

class line_reader {
public:
    // Opens the file for reading; ok() tells whether that worked.
    line_reader(const char* path, size_t max_chars);
    ~line_reader();
    line_reader(line_reader&& other) noexcept;
    line_reader& operator=(line_reader&&) = delete;
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;

    bool ok() const { return f_ != nullptr; }
    // The next line without its line end (a trailing CR is dropped too); false at the end.
    bool next(std::string& line);

private:
    std::FILE* f_;
    size_t max_;
};
