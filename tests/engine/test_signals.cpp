// Signals to a running program: a termination or an interrupt is only noted by the handler and
// handled at the interpreter's next safe point; a fault is reported from the handler itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
// Given a key script, tvxrun runs interactively on the recording back end instead, playing it
// and writing what it recorded to log.txt.
struct running_engine {
    engine_root root;
    std::string rc, out, log;
    pid_t pid = 0;

    explicit running_engine(const char* key_script = nullptr) {
        std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/forever.spl");
        EXPECT_EQ(root.compile(name), 0);
        std::string dir = root.dir();
        rc = dir + "/rc.txt";
        out = dir + "/out.txt";
        std::ofstream(rc).close();
        std::string tree = dir + "/../root";
        std::string talvex = "TALVEX=" + tree;
        std::string exe = tree + "/bin/tvxrun", prog = dir + "/forever";
        std::vector<const char*> argv{exe.c_str(), "-b", "-r", rc.c_str(), prog.c_str(), nullptr};
        std::vector<const char*> env{talvex.c_str()};
        std::string script_env, log_env;
        if (key_script) {
            argv.erase(argv.begin() + 1);
            std::string keys = dir + "/keys.txt";
            log = dir + "/log.txt";
            std::ofstream(keys) << key_script << "\n";
            script_env = "TVXKEYSCRIPT=" + keys;
            log_env = "TVXKEYLOG=" + log;
            env.push_back(script_env.c_str());
            env.push_back(log_env.c_str());
        }
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TALVEX=", 7) != 0 && std::strncmp(*e, "TVXKEY", 6) != 0) env.push_back(*e);
        env.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, const_cast<char**>(argv.data()),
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
    // Sends the signal (none for 0) and waits for the end: the exit status, or -1 when a signal
    // ended it.
    int stop(int sig) {
        if (!pid) return -2;
        if (sig) kill(pid, sig);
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

// An interrupt in an interactive run asks first. Y ends the program with the signal report and
// -1; N, or no answer (escape), lets it go on where it was, until a termination ends it.
TEST(engine_signals, InterruptInAnInteractiveRunAsksBeforeItEnds) {
    struct {
        const char* script;
        bool ends;  // the answer ends the program
    } cases[] = {
        {"\"y\" Enter", true},
        {"\"Y\" Enter", true},
        {"\"n\" Enter", false},
        {"Enter", false},  // the offered N
        {"", false},       // escape
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        running_engine e(c.script);
        kill(e.pid, SIGINT);
        if (c.ends) {
            EXPECT_EQ(e.stop(0), 255);
            EXPECT_EQ(read_file(e.rc), "-1");
            EXPECT_NE(e.root.error_log().find("TERMINATION SIGNAL: 2 (keyboard interrupt)\n"), std::string::npos);
        } else {
            // Once the question's window is gone the program runs on.
            for (int i = 0; i < 200 && read_file(e.log).find("win_destroy") == std::string::npos; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_EQ(e.stop(SIGTERM), 15);
            EXPECT_EQ(read_file(e.rc), "15");
            EXPECT_EQ(e.root.error_log(), "");
        }
        std::string recorded = read_file(e.log);
        EXPECT_NE(recorded.find("beep\nsobj_show kind=2 row=1 col=2 'Really abort program [Y/N] ?'\n"
                                "sobj_show kind=1 row=1 col=31 'N'\n"),
                  std::string::npos)
            << recorded;
    }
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
    std::string lib = dir.str() + "/lib/";
    std::filesystem::create_directories(lib);
    pid_t pid = fork();
    if (pid == 0) {
        // The child's install root is the folder, so the report goes to its lib folder.
        setenv("TALVEX", dir.str().c_str(), 1);
        unsetenv("NETTALVEX");
        install_root_reset();
        install_root_once();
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
