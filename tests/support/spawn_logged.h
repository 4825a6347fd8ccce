// Starting the private servers of the tests: the program with no input and its output and
// errors appended to a log file, and the end of a log shown when a start failed.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>  // environ

#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tests/support/argv.h"

// Starts args[0] (looked up in PATH) with the arguments: 0 with its process id, else the error.
inline int spawn_logged(const std::vector<std::string>& args, const std::string& log, pid_t* pid) {
    std::vector<char*> argv = argv_of(args);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    int rc = posix_spawnp(pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc;
}

// The last 2000 bytes of a log (all of it when shorter); empty when there is none.
inline std::string read_tail(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}
