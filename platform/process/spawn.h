// Child processes: started with posix_spawn from an argument vector (never a shell command
// line), with nothing but standard input, output and error inherited. Every child is reaped:
// by proc_wait, or by the background reaper of proc_reap_in_background.
#pragma once

#include <functional>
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
