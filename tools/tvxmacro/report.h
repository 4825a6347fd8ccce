// Messages of the preprocessor: "file, # line N: text" on standard output and in the error file,
// the pause for the Enter key every 20 messages, and the fatal errors that end the run.
#pragma once

#include <string>

// Thrown by fatal(): the run ends at once (exit code 1, or -1 when memory ran out).
struct macro_fatal {
    int code;
};

// Names the error file, created when the first message is reported; empty for none.
void report_set_error_file(const std::string& path);

// Reports a message at the current position. Texts beginning "(warning)" are not errors.
void report(const std::string& text);
std::string format_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Reports the message and ends the run.
[[noreturn]] void fatal(const std::string& text, int code = 1);

int error_count();

// Pauses for the Enter key when a message was written since the last pause; closes the error file.
void report_finish();
