// least body until the real one lands: start a program with an argument vector and wait for it,
// the release text, and the end-of-run shutdown of the file layer.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "screen/msg.h"

extern char** environ;

int run_program_wait_checked(char* const argv[]) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        msg_printf("Can't execute '%s'", argv[0]);
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

extern const char tvx_release_text[] = "@(#) TALVEX-4GL Release 6.5 v1.5";

void io_shutdown() {}
