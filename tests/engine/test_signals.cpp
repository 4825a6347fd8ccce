// Signals to a running program: a termination or an interrupt is only noted by the handler and
// handled at the interpreter's next safe point; a fault is reported from the handler itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/exit.h"
#include "foundation/install.h"
#include "foundation/user.h"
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

// tvxrun -b -r rc.txt on forever.spl, started in the background once its handlers are in place.
struct running_engine {
    engine_root root;
    std::string rc, out;
    pid_t pid = 0;

    running_engine() {
        std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/forever.spl");
        EXPECT_EQ(root.compile(name), 0);
        std::string dir = root.dir();
        rc = dir + "/rc.txt";
        out = dir + "/out.txt";
        std::ofstream(rc).close();
        std::string tree = dir + "/../root";
        std::string talvex = "TALVEX=" + tree;
        std::string exe = tree + "/bin/tvxrun", prog = dir + "/forever";
        const char* argv[] = {exe.c_str(), "-b", "-r", rc.c_str(), prog.c_str(), nullptr};
        std::vector<const char*> env{talvex.c_str()};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TALVEX=", 7) != 0) env.push_back(*e);
        env.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, const_cast<char**>(argv),
                              const_cast<char**>(env.data())),
                  0);
        posix_spawn_file_actions_destroy(&fa);
        // The handlers are installed once the program is loaded, just before it runs.
        int status = 0;
        while (!catches(pid, SIGTERM)) {
            if (waitpid(pid, &status, WNOHANG) != 0) {
                ADD_FAILURE() << "ended before it ran";
                pid = 0;
                return;
            }
            std::this_thread::yield();
        }
    }
    // Sends the signal and waits for the end: the exit status, or -1 when a signal ended it.
    int stop(int sig) {
        if (!pid) return -2;
        kill(pid, sig);
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -2;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST(engine_signals, TerminationEndsAtTheNextSafePointWithFifteen) {
    running_engine e;
    EXPECT_EQ(e.stop(SIGTERM), 15);
    EXPECT_EQ(read_file(e.rc), "15");
}

// An interrupt in batch mode ends the program without a question, with the full report; the
// blank line after the head line is the error window's only.
TEST(engine_signals, InterruptInBatchModeReportsAndEndsWithMinusOne) {
    running_engine e;
    EXPECT_EQ(e.stop(SIGINT), 255);
    EXPECT_EQ(read_file(e.rc), "-1");
    std::string log = e.root.error_log();
    EXPECT_NE(log.find("***  PROGRAM ABNORMALLY TERMINATED  ***\nTERMINATION SIGNAL: 2 (keyboard interrupt)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("PROGRAM TRACE BACK OF "), std::string::npos) << log;
}

// A fault is reported from the handler with write() alone: a short report in "error.log" and
// on standard error, -1 in the exit-status file.
TEST(engine_signals, FaultGivesAShortReportAndEndsWithMinusOne) {
    for (int sig : {SIGSEGV, SIGFPE}) {
        running_engine e;
        EXPECT_EQ(e.stop(sig), 255) << sig;
        EXPECT_EQ(read_file(e.rc), "-1");
        std::string what = sig == SIGSEGV ? "11 (segmentation violation)" : "8 (floating point exception)";
        std::string body = "***  PROGRAM ABNORMALLY TERMINATED  ***\nTERMINATION SIGNAL: " + what + "\n";
        std::string log = e.root.error_log();
        EXPECT_EQ(log.rfind("================================================\nUSER: ", 0), 0u) << log;
        EXPECT_NE(log.find(", TTY: , TIME: "), std::string::npos) << log;
        EXPECT_NE(log.find("\n" + body + "PROGRAM "), std::string::npos) << log;
        EXPECT_NE(read_file(e.out).find(body), std::string::npos) << read_file(e.out);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// The fault report needs no memory: with the heap used up (as when the fault happened inside
// malloc), it is still written. In a child process, whose heap can be exhausted.
TEST(engine_signals, FaultReportNeedsNoHeap) {
    temp_dir dir;
    std::string lib = dir.str() + "/";
    pid_t pid = fork();
    if (pid == 0) {
        std::snprintf(tvx_net_lib_dir, sizeof tvx_net_lib_dir, "%s", lib.c_str());
        std::snprintf(tvx_lib_dir, sizeof tvx_lib_dir, "%s", lib.c_str());
        std::snprintf(login_name, sizeof login_name, "%s", "tester");
        set_signals();
        struct rlimit limit = {0, 0};
        getrlimit(RLIMIT_DATA, &limit);
        limit.rlim_cur = 0;
        setrlimit(RLIMIT_DATA, &limit);
        while (std::malloc(256)) {
        }
        while (std::malloc(16)) {
        }
        try {
            raise(SIGSEGV);
        } catch (...) {
        }
        _exit(3);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    std::string log = read_file(lib + "error.log");
    EXPECT_NE(log.find("USER: tester, TTY: , TIME: "), std::string::npos) << log;
    EXPECT_NE(log.find("***  PROGRAM ABNORMALLY TERMINATED  ***\nTERMINATION SIGNAL: 11 (segmentation violation)\n"),
              std::string::npos)
        << log;
}
#endif

}  // namespace
