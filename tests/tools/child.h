// Runs a program of the install tree as a child process for the tools' tests.
#pragma once

#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/support.h"
#include "tests/support/argv.h"

struct child_result {
    int code = -1;    // exit code (low 8 bits), 128 + signal when killed
    std::string out;  // what it wrote to standard output
    std::string err;  // what it wrote to standard error
};

// Runs program (an absolute path) in folder dir with argv[0] = name and the arguments;
// standard input reads the given text.
inline child_result run_child(const std::string& program, const std::string& name, const std::string& dir,
                              const std::vector<std::string>& args, const std::string& input = "") {
    temp_dir io;
    std::string in_path = io.write("stdin", input);
    std::string out_path = (io.path() / "stdout").string();
    std::string err_path = (io.path() / "stderr").string();
    std::vector<std::string> words{name};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv = argv_of(words);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(in_path.c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    child_result r;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    return r;
}

// A run of a program on a key script: what it ended with, and the calls its screen recorded.
struct keyed_run {
    child_result result;
    std::string log;
};

// Runs program as run_child does, with TVXKEYSCRIPT playing the script text `keys` and
// TVXKEYLOG recording the screen's calls in a fresh log.
inline keyed_run run_on_keys(const std::string& program, const std::string& name, const std::string& dir,
                             const std::vector<std::string>& args, const std::string& keys) {
    temp_dir files;
    std::string script = files.write("keys.txt", keys);
    std::string log = (files.path() / "log.txt").string();
    scoped_env k("TVXKEYSCRIPT", script.c_str());
    scoped_env l("TVXKEYLOG", log.c_str());
    keyed_run r;
    r.result = run_child(program, name, dir, args);
    r.log = read_file(log);
    return r;
}

// A mouse event as a key script gives it: the event's code (KEY_MOUSE_POS, KEY_TEXT_DBLCLICK,
// ...) at a screen row and column, set apart from the words around it.
inline std::string mouse_key(int code, int row, int col) {
    return " mouse " + std::to_string(code) + " " + std::to_string(row) + " " + std::to_string(col) + " ";
}
