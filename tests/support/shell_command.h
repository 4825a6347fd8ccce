// A command line run through the shell to its end, for the tests that start a program or a
// tool that way.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct shell_result {
    int status = -1;     // exit status (0 to 255), 128 + n after signal n, -1 when it did not start
    std::string output;  // its standard output (standard error too where the command sends it there)
};

inline shell_result run_shell(const std::string& command) {
    shell_result r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}
