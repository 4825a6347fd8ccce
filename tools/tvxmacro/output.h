// The output file (or standard output with -E): lines of at most 1024 characters, written in
// 512-byte blocks, and the line markers '# N "file"' that tell the compiler where a line came from.
#pragma once

#include <string>

// Opens the output; false (after printing "can't creat NAME") when it cannot be made.
// A new or regular file is written beside its final name and renamed into place by out_close.
bool out_open(const std::string& path, bool to_stdout);
void out_set_markers(bool on);

void out_char(int c);
void out_text(const std::string& text);
// Whether n more characters fit the current line; a line of n characters without line ends,
// then its line end.
bool out_fits(size_t n);
void out_line(const char* text, size_t n);
// Writes a line marker for the line and file (at a line start; none when markers are off).
void out_marker(int line, const std::string& file);
int out_column();

// Writes what is buffered when the output is standard output, so that messages come in order.
void out_flush_console();
// Flushes, closes and renames the output into place; false when that failed.
bool out_close();
