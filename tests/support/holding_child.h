// A child process that takes something (a lock, an exclusive open) and holds it until the
// object goes, so that a test can see what this process may do meanwhile.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

class holding_child {
public:
    // take() runs in the child; whether it succeeded is taken() here, once the child has tried.
    template <class F> explicit holding_child(F take) {
        int ready[2], go[2];
        if (pipe(ready) != 0) return;
        if (pipe(go) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(go[1]);
            char ok = take() ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1) _exit(2);
            char c;
            while (read(go[0], &c, 1) < 0 && errno == EINTR) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        go_ = go[1];
        char ok = 'n';
        while (read(ready[0], &ok, 1) < 0 && errno == EINTR) {
        }
        close(ready[0]);
        taken_ = ok == 'y';
    }
    ~holding_child() { let_go(); }
    holding_child(const holding_child&) = delete;
    holding_child& operator=(const holding_child&) = delete;

    bool taken() const { return taken_; }
    // Tells the child to end and waits for it.
    void let_go() {
        if (go_ >= 0) close(go_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        go_ = -1;
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool taken_ = false;
};
