// Runs a program of the build tree to its end in a folder, with its standard output and error
// captured together.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

struct captured_run {
    int status = -1;     // exit status (0 to 255), 128 + the signal that ended it
    std::string output;  // standard output and error
};

// env: the whole environment of the program (NAME=value); null: this process's.
inline captured_run run_captured(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& cwd, const std::vector<std::string>* env = nullptr) {
    int p[2];
    captured_run r;
    if (pipe(p) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(p[1], 1);
        dup2(p[1], 2);
        close(p[0]);
        close(p[1]);
        if (chdir(cwd.c_str()) != 0) _exit(120);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!env) {
            execv(program.c_str(), argv.data());
        } else {
            std::vector<char*> envp;
            for (const std::string& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
        }
        _exit(121);
    }
    close(p[1]);
    char buf[4096];
    for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;) r.output.append(buf, size_t(n));
    close(p[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}
