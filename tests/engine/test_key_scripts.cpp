// End-to-end runs of an interactive program without a display: tvxrun plays a key script on
// the recording back end and writes what it recorded.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/engine/engine_run.h"

namespace {

// A file of the root's folder written with the text and named by the environment variable
// while it lives.
class env_file {
public:
    env_file(engine_root& root, const char* variable, const std::string& name, const std::string& text)
        : path(root.dir() + "/" + name), env_(variable, written(path, text)) {}
    const std::string path;

private:
    static const char* written(const std::string& path, const std::string& text) {
        std::ofstream(path) << text;
        return path.c_str();
    }
    scoped_env env_;
};

}  // namespace

TEST(key_scripts, an_interactive_program_runs_on_scripted_keys) {
    engine_root root;
    ASSERT_EQ(root.compile_test_program("programs/key_waits.spl"), 0);
    struct {
        const char* script;
        const char* timeout;  // TVXTIMEOUT
        const char* params;   // the key that wait_for_input gave
        bool ok_shown;        // the OK button of PAUSE was recorded
        const char* options = "";
    } cases[] = {
        {"Enter \"x\"", nullptr, "120\n", true},
        {"Enter F4", nullptr, "-3\n", true},  // a procedure's window allows cancelling
        {"Enter Down", nullptr, "-8\n", true},
        // A minute without a key ends the wait with the time-out; it needs no real minute.
        {"Enter wait 60", "1", "-21\n", true},
        {"wait 59 Enter \"y\"", "1", "121\n", true},
        // Option -t gives the minutes when TVXTIMEOUT does not; 40000 minutes do not fit 16 bits.
        {"Enter wait 2399999 \"k\"", nullptr, "107\n", true, "-t 40000 "},
        {"Enter wait 2400000", nullptr, "-21\n", true, "-t 40000 "},
        // EXITALL unwinds the PAUSE and refuses the next wait.
        {"F8 \"z\"", nullptr, "-1\n", true},
        // A script used up answers every wait with escape.
        {"", nullptr, "-1\n", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        scoped_env timeout("TVXTIMEOUT", c.timeout);
        std::string recorded;
        run_result r = root.run_on_keys(c.script, std::string(c.options) + "-p params.txt key_waits", &recorded);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.params, c.params) << r.output;
        EXPECT_EQ(recorded.find("sobj_show kind=3 row=22 col=71 'OK'") != std::string::npos, c.ok_shown) << recorded;
    }
}

// A program that a scripted run starts has no script and nobody to see its windows, even
// where a display platform is set (offscreen here): it runs headless, as a batch run, instead
// of waiting for keys nobody gives. (The run and every process it starts are ended after a
// minute.)
TEST(key_scripts, a_child_of_a_run_without_display_runs_headless) {
    engine_root root;
    for (const char* p : {"key_waits.spl", "headless_caller.spl"})
        ASSERT_TRUE(root.compiled_test_program(std::string("programs/") + p));
    env_file script(root, "TVXKEYSCRIPT", "keys.txt", "Enter\n");
    scoped_env qpa("QT_QPA_PLATFORM", "offscreen");
    std::string exe = root.root() + "/bin/tvxrun", out = root.dir() + "/headless.out";
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        if (!f || chdir(root.dir().c_str()) != 0) _exit(127);
        dup2(1, 2);
        setenv("TALVEX", root.root().c_str(), 1);
        setenv("TVXPATH", "", 1);
        execl(exe.c_str(), exe.c_str(), "-p", "params.txt", "headless_caller", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    setpgid(pid, pid);
    int status = 0;
    pid_t done = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(-pid, SIGKILL);  // the run's whole group: a child still waiting too
    if (done == 0) waitpid(pid, &status, 0);
    ASSERT_NE(done, 0) << "the run waits for ever: " << read_file(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(out);
    EXPECT_NE(read_file(root.dir() + "/params.txt"), "") << read_file(out);
}

TEST(key_scripts, a_script_that_cannot_be_read_stops_the_run) {
    engine_root root;
    ASSERT_EQ(root.compile_test_program("programs/key_waits.spl"), 0);
    env_file script(root, "TVXKEYSCRIPT", "bad.txt", "Enter\nEntr\n");
    run_result r = root.run_raw("-p params.txt key_waits");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("line 2: unknown key 'Entr'"), std::string::npos) << r.output;
    EXPECT_EQ(r.params, "");
    scoped_env missing("TVXKEYSCRIPT", (root.dir() + "/none.txt").c_str());
    r = root.run_raw("-p params.txt key_waits");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot read the key script"), std::string::npos) << r.output;
}

// The program keys of the shell serve a run without windows: the hot-key prompt (F3) runs an
// entry of the command file, and the mail key (F12) answers with its message.
TEST(key_scripts, the_shell_program_keys_serve_a_run_without_windows) {
    engine_root root;
    ASSERT_EQ(root.compile_test_program("programs/key_waits.spl"), 0);
    env_file commands(root, "TVXCMND", "tvxcmnd", "Touch|touch hotkey_marker|0|||Marks the run\n");
    struct {
        const char* script;
        bool marker;       // the entry ran
        const char* seen;  // recorded on the way
    } cases[] = {
        {"Enter F3 \"t\" \"x\"", true, "win_show 'Hot key:'"},
        {"Enter F12 Enter \"x\"", false, "mail/desk is not available"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::filesystem::remove(root.dir() + "/hotkey_marker");
        std::string recorded;
        run_result r = root.run_on_keys(c.script, "-p params.txt key_waits", &recorded);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("Internal error"), std::string::npos) << r.output;
        // The wait in which the program key ran its own waits answers that it was interrupted.
        EXPECT_EQ(r.params, "-28\n") << r.output;
        EXPECT_EQ(std::filesystem::exists(root.dir() + "/hotkey_marker"), c.marker);
        EXPECT_NE(recorded.find(c.seen), std::string::npos) << recorded;
    }
}
