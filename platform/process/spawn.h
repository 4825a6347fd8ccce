// Child processes: started with posix_spawn from an argument vector (never a shell command
// line), with nothing but standard input, output and error inherited. Every child is reaped:
// by proc_wait, or by the background reaper of proc_reap_in_background.
#pragma once

#include <functional>
#include <string>
#include <vector>
#include <sys/types.h>

// Starts the program at `path` (a full path, or a bare name looked up on PATH when search is
// set). envp null = this process's environment. The child's pid, or -1 with errno set.
pid_t proc_spawn(const char* path, const char* const* argv, const char* const* envp, bool search);

// Waits at most timeout_ms (negative: no limit) for a child started here to end.
// 1 ended (*exit_code = its exit code, 128 + the signal number when a signal ended it),
// 0 still running, -1 not a child of this process (errno ECHILD). A child that ended keeps
// answering 1 with the same code, as often as it is asked.
int proc_wait(pid_t pid, int timeout_ms, int* exit_code);

// Hands the child to a background thread that reaps it when it ends and then calls
// on_end (on that thread). proc_wait still answers for it.
void proc_reap_in_background(pid_t pid, std::function<void()> on_end);

// Opens a document or an address (the stand-in of the desktop shell's "open" action). With no
// arguments (args null or empty) the desktop's opener, xdg-open, is started with the target
// alone. With arguments the application that the desktop associates with the target's type
// (xdg-mime: the file's type, or x-scheme-handler/<scheme> for an address) is started from
// its desktop entry with the target and the arguments; *direct then tells that the child is
// that application. When no application is known, xdg-open is started with the target alone.
// The child's pid, or -1 with errno set.
pid_t proc_open_document(const char* target, const char* const* args, const char* const* envp, bool* direct);

// The command of a desktop entry's Exec value for a target and its arguments: %f and %u stand
// for the target, %F and %U for the target followed by the arguments, %i for "--icon" and the
// entry's Icon, %c for its Name, %k for the entry file, %% for '%'; other codes vanish. The
// target is added at the end when no code placed it, and the arguments after it when %F or %U
// did not. False when the value is empty or badly quoted.
bool desktop_command(const std::string& exec, const std::string& desktop, const std::string& target,
                     const std::vector<std::string>& args, std::vector<std::string>& argv);
