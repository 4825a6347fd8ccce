// A check made in a child process of the test (another process's view of files, locks and
// settings, or limits that must not touch the test program itself).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

// Runs body in a child process: 0 when it returned true, 1 when it returned false, 128 + n when
// signal n ended it.
template <class F> int in_child(F body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
