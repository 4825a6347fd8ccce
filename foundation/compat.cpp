#include "foundation/compat.h"

#include <cerrno>

const char* compat_ttyname(int) { return nullptr; }
int compat_getuid() { return 1; }
int compat_geteuid() { return 1; }
int compat_getgid() { return 1; }
int compat_getegid() { return 1; }
int compat_chown(const char*, int) { return 0; }
int compat_kill(int, int) {
    errno = 0;
    return -1;
}
int stub_true() { return 1; }
void after_child_hook() {}
void exit_hook() {}
