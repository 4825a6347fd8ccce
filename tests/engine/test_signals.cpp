// A termination signal to a running program: the handler only notes it; the interpreter's next
// safe point rolls back, ends with 15 and writes it into the exit-status file.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/engine/engine_run.h"

extern char** environ;

namespace {

// Whether the process has a handler of its own for the signal.
bool catches(pid_t pid, int sig) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (sig - 1)) & 1;
        }
    }
    return false;
}

TEST(engine_signals, TerminationEndsAtTheNextSafePointWithFifteen) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/forever.spl");
    ASSERT_EQ(root.compile(name), 0);
    std::string dir = root.dir();
    std::ofstream(dir + "/rc.txt").close();
    std::string tree = dir + "/../root";
    std::string talvex = "TALVEX=" + tree;
    std::string exe = tree + "/bin/tvxrun";
    std::string rc = dir + "/rc.txt", prog = dir + "/forever";
    const char* argv[] = {exe.c_str(), "-b", "-r", rc.c_str(), prog.c_str(), nullptr};
    std::vector<const char*> env{talvex.c_str()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TALVEX=", 7) != 0) env.push_back(*e);
    env.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, const_cast<char**>(argv), const_cast<char**>(env.data())),
              0);
    posix_spawn_file_actions_destroy(&fa);
    // The handlers are installed once the program is loaded, just before it runs.
    int status = 0;
    while (!catches(pid, SIGTERM)) {
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended before it ran";
        std::this_thread::yield();
    }
    kill(pid, SIGTERM);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 15);
    EXPECT_EQ(read_file(rc), "15");
}

}  // namespace
