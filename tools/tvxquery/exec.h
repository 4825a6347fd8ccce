// What the executor gives the program's hooks: the I/O error screen's lines, and the clean-up
// of what it leaves behind when the program ends early.
#pragma once

#include <string>
#include <vector>

// The lines of the I/O error screen for an operation on the object of the record descriptor:
// its name, file and version, the status text (status -1: the file layer's error number, or the
// system's when that is not positive), and with show_key the parts of its first key.
std::vector<std::string> io_error_lines(const char* operation, const unsigned char* descriptor, int status,
                                        bool show_key);

// Ends the spreadsheet conversations, stops a sort and removes the sort files (from tidy_up).
void executor_cleanup();
