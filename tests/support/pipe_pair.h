// A pipe whose two ends close with it, for signalling one byte at a time between a test and
// the threads or children it starts.
#pragma once

#include <unistd.h>

struct pipe_pair {
    int fd[2] = {-1, -1};
    pipe_pair() { (void)!pipe(fd); }
    ~pipe_pair() {
        close(fd[0]);
        close(fd[1]);
    }
    pipe_pair(const pipe_pair&) = delete;
    pipe_pair& operator=(const pipe_pair&) = delete;
    void put(char c) { (void)!write(fd[1], &c, 1); }
    char take() {
        char c = 0;
        return read(fd[0], &c, 1) == 1 ? c : 0;
    }
};
