// Hooks that every program of the system defines for itself (one body per program).
// The shared library calls them on fatal paths and never returns from the noreturn ones.
#pragma once

// Ends the program with the exit code; never returns to its caller.
[[noreturn]] void tidy_up(int code);

// Reports a failed file operation and ends the program through tidy_up.
// status -1 stands for iserrno, or the system error number when that is 0.
// obj is the object's obj_desc in the operations-table image, or null.
[[noreturn]] void io_error(const char* operation, const unsigned char* obj, int status, int show_key);

// Reports a run-time error (format and up to four arguments) and ends through tidy_up.
[[noreturn]] void fatal_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Reports an internal error (format and up to four arguments) and ends through tidy_up.
[[noreturn]] void fatal_msg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Closes one open file so that a new one can be opened: 0 when one may have been freed,
// -1 when the program can close nothing.
int free_one_file();

// Loads the translated texts of the message block that holds the number.
void load_msg_block(int number);

// Called without arguments by expr_div on a division by zero before it continues.
// Programs install their handler here; null means no handler.
extern void (*div_zero_hook)();
