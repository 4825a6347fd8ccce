/*
 * Opens and closes the file for each line, so that another process can read it at once;
 * pid_written keeps the process id line to the first call that logs.
 */
#include "shell/viewer/status_log.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
bool pid_written = false;

void append(const char* path, const std::string& line) {
    std::FILE* f = std::fopen(path, "a");
    if (!f) return;
    std::fputs(line.c_str(), f);
    std::fclose(f);
}
}  // namespace

void viewer_status_log(int pane, const std::string& text) {
    const char* path = std::getenv("TVXVIEWERLOG");
    if (!path || !*path) return;
    if (!pid_written) {
        append(path, "pid " + std::to_string(getpid()) + "\n");
        pid_written = true;
    }
    append(path, "status " + std::to_string(pane) + " " + text + "\n");
}
