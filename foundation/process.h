// Starting other programs and waiting for them. A name with a document extension, or a link,
// is opened with the desktop's opener (xdg-open), or, when arguments follow the name, by the
// application of its type with those arguments; a program is searched for and started with
// its own argument vector and environment. Waits keep the windows alive by running the event
// loop once a second. Exit status = the child's exit code times 256.
#pragma once

#include <cstddef>
#include <cstdint>

// Process globals.
extern int last_process;         // handle of the process started last, -1 when none
uint64_t busy_start();          // tick when a not-waited child was started, 0 otherwise
// The waited program child (its pid), 0 when no wait is running.
int waited_child();
// The one-second timer after a wait (its id), 0 when none runs.
int refocus_timer_id();

// args: null-terminated, first entry the program name; env: null-terminated "name=value"
// entries, null = this process's environment. Handle, or -1 (errno set).
int run_program(const char* program, const char* const* args, const char* const* env);
// Exit status, or -1 when the start failed.
int run_program_wait(const char* program, const char* const* args, const char* const* env);
int run_in_terminal(const char* program, const char* const* args, const char* const* env);
// The handle, status = exit code << 8; -1 with errno ECHILD for handle -1.
int wait_process(int handle, int* status);
int wait_last_process(int* status);
// 1 found (full path in result), 0 not found. path null or empty: the default search path.
// find_program takes only programs (executable files); find_file_on_path searches the same way
// for any file, as for a program's source.
int find_program(const char* name, const char* path, char* result, size_t size);
int find_file_on_path(const char* name, const char* path, char* result, size_t size);
// Runs the hook that follows a child program that used the terminal.
void after_child();
// Replaces the running program; returns -1 only on failure.
int run_exec(const char* program, const char* const* args, const char* const* env);

// Checked variants: the process's own environment; "Can't execute '%s'" on failure.
int run_program_checked(const char* const* args);
int run_program_wait_checked(const char* const* args);
struct run_args {
    const char* const* args;
};
int run_args_wait_checked(const run_args* rec);
int run_command_wait(const char* const* args);
int run_program_term(const char* const* args);
int run_command_term(const char* const* args);
int run_program_checked_av(int count, const char* const* args);
int run_program_term_av(int count, const char* const* args);
int run_command_wait_av(int count, const char* const* args);
int run_command_term_av(int count, const char* const* args);
