// Answers for Unix calls that old 4GL programs still make, and empty hook points.
#pragma once

const char* compat_ttyname(int fd);  // null: no terminal names
int compat_getuid();                 // 1
int compat_geteuid();                // 1
int compat_getgid();                 // 1
int compat_getegid();                // 1
int compat_chown(const char* path, int owner);  // 0, nothing done
int compat_kill(int pid, int sig);   // -1 with errno 0: signalling never finds a process
int stub_true();                     // 1: a facility that is always present
void after_child_hook();             // called after a child program has run
void exit_hook();                    // called by the engine's exit path
