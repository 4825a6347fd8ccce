// What the shared libraries ask of the program above them on their fatal paths: one set of
// operations that each program installs at start (program_hooks_install), before it opens a file.
// Until then, and for every member a program leaves null, a fatal path ends the process with the
// internal error "no program hook" on standard error; only on_zero_division is optional.
#pragma once

struct program_hooks {
    // Ends the program with the exit code; does not return (a recovery point may throw).
    void (*end_program)(int code);
    // Reports a failed file operation (arguments as io_error's).
    void (*report_file_error)(const char* operation, const unsigned char* obj, int status, int show_key);
    // Reports a run-time error (the text fatal_error formatted).
    void (*report_run_error)(const char* text);
    // Reports an internal error (the text fatal_msg formatted).
    void (*report_internal_error)(const char* text);
    // Closes one open file so that a new one can be opened: 0 when one may have been freed, -1
    // when the program can close nothing (program_closes_no_file).
    int (*close_spare_file)();
    // Loads the translated texts of the message block that holds the number
    // (msg_load_block_std for the catalogue's tables).
    void (*load_messages)(int number);
    // Where the reports of program_hooks_common show a failure's text.
    void (*show_failure)(const char* text);
    // The exit code a failure ends with, once its report has returned.
    int failure_code;
    // Called by expr_div on a division by zero before it continues; null: nothing is done.
    void (*on_zero_division)();
};

// The hooks of most programs: a failure's text (for a file, "I/O error - <operation>
// (error=<status>)") goes to show, then the program ends through end with failure_code; no file
// can be closed for another; messages load from the catalogue's tables. A program changes the
// members it does otherwise before it installs the set.
program_hooks program_hooks_common(void (*end)(int code), void (*show)(const char* text), int failure_code = -1);

// Installs the program's hooks (null members end in the internal error when called).
void program_hooks_install(const program_hooks& hooks);

// The report of program_hooks_common for a failed file operation, and close_spare_file's answer
// for a program that can close nothing.
void report_file_error_text(const char* operation, const unsigned char* obj, int status, int show_key);
int program_closes_no_file();

// The end of a program's end hook: the first call runs tidy (what the program closes and
// removes); a call made while tidy runs (a fault while ending) skips it. Then the streams are
// flushed and the process ends without the static destructors (the shell's windows may still
// exist).
[[noreturn]] void end_program_once(int code, void (*tidy)(int code));

// The plain end of a program's end hook, once it has closed what it must: flushes standard
// output and error and ends the process with the low 8 bits of code (the static destructors
// run).
[[noreturn]] void exit_program(int code);

// The calls of the libraries, through the installed hooks.
// Ends the program with the exit code; never returns to its caller.
[[noreturn]] void tidy_up(int code);

// Reports a failed file operation and ends the program with the failure code.
// status -1 stands for iserrno, or the system error number when that is 0.
// obj is the object's obj_desc in the operations-table image, or null.
[[noreturn]] void io_error(const char* operation, const unsigned char* obj, int status, int show_key);

// Reports a run-time error (format and up to four arguments) and ends the program.
[[noreturn]] void fatal_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Reports an internal error (format and up to four arguments) and ends the program.
[[noreturn]] void fatal_msg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Closes one open file so that a new one can be opened: 0 when one may have been freed,
// -1 when the program can close nothing.
int free_one_file();

// Loads the translated texts of the message block that holds the number.
void load_msg_block(int number);

// Called by expr_div on a division by zero before it continues.
void zero_division();

// Puts a division-by-zero handler in place (null: none); returns the one it replaces.
void (*zero_division_handler(void (*handler)()))();

// Puts a division-by-zero handler in place for the life of the object.
class zero_division_scope {
public:
    explicit zero_division_scope(void (*handler)()) : saved_(zero_division_handler(handler)) {}
    ~zero_division_scope() { zero_division_handler(saved_); }
    zero_division_scope(const zero_division_scope&) = delete;
    zero_division_scope& operator=(const zero_division_scope&) = delete;

private:
    void (*saved_)();
};
