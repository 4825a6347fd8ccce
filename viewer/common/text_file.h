// Text files as the viewer family reads and writes them: a line end reads as LF (CR LF too),
// and LF is written as CR LF; a line longer than 2047 characters is read as several pieces.
#pragma once

#include <cstdio>
#include <string>

class text_in {
public:
    explicit text_in(const std::string& path);
    ~text_in();
    text_in(const text_in&) = delete;
    text_in& operator=(const text_in&) = delete;
    bool ok() const { return f_ != nullptr; }
    // The next line with its LF, or at most 2047 characters of a longer line; false at the end.
    bool next(std::string& piece);

private:
    std::FILE* f_;
};

class text_out {
public:
    explicit text_out(const std::string& path);  // created or emptied
    ~text_out() { close(); }
    text_out(const text_out&) = delete;
    text_out& operator=(const text_out&) = delete;
    bool ok() const { return f_ != nullptr; }
    void put(const std::string& text);
    // True before anything was written and after a LF.
    bool at_line_start() const { return last_ == '\n' || last_ == 0; }
    void close();

private:
    std::FILE* f_;
    char last_ = 0;
};

// The failure texts of one caller's copy rule; "%s" stands for the path.
struct text_copy_texts {
    const char* no_source;
    const char* no_destination;
    const char* cannot_read;
    const char* cannot_create;
};
// Copies a text file line by line, replacing the destination: error empty on success.
void copy_text_lines(const std::string& destination, const std::string& source, const text_copy_texts& texts,
                     std::string& error);
