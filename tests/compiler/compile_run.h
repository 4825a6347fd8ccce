// Running the real tvxcompile of the install tree on sources written into a test directory.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/support.h"

struct run_result {
    int code;            // exit status (the low 8 bits: -1 is 255), 128 + n after signal n
    std::string output;  // standard output and standard error
};

// Runs a shell command; its status and output (standard error included).
inline run_result run_command(const std::string& cmd) {
    shell_result s = run_shell(cmd + " 2>&1");
    return {s.status, s.output};
}

// Runs tvxcompile with the arguments in the directory; env is put before the command.
inline run_result run_compiler(const std::string& dir, const std::string& args, const std::string& env = "") {
    return run_command("cd '" + dir + "' && " + env + " '" TVX_BIN_DIR "/tvxcompile' " + args);
}
