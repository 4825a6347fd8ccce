// Start-up and shutdown: the command line (also of the real program), the names it loads, the
// work files and the help pages.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "qd_fixture.h"
#include "tests/tools/child.h"

namespace {

class start : public qd_test {};

// Whether the process has a handler of its own for the signal.
bool catches(pid_t pid, int sig) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

// Without a key script the real program opens its own window (here under the offscreen
// platform) and waits there for the user; an interrupt ends it, at the loop's next safe point,
// with the signal number.
TEST_F(start, WithoutAKeyScriptTheToolWaitsInItsWindowUntilAnInterrupt) {
    scoped_env keys("TVXKEYSCRIPT", nullptr);
    scoped_env keylog("TVXKEYLOG", nullptr);
    scoped_env platform("QT_QPA_PLATFORM", "offscreen");
    std::string exe = std::string(TVX_BIN_DIR) + "/tvxquerydef", file = (work / "new.enq").string();
    std::string out = (top.path() / "out.txt").string();
    std::vector<char*> argv{const_cast<char*>("tvxquerydef"), file.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    bool ended = false;
    // The handler is in place once the tool has started (bounded, so that a tool without one
    // fails the test instead of hanging it).
    int tries = 0;
    while (!catches(pid, SIGINT) && ++tries < 6000) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(ended) << "ended by itself with " << status << ": " << read_file(out);
    EXPECT_TRUE(catches(pid, SIGINT)) << "no handler of the interrupt";
    kill(pid, SIGINT);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself: " << read_file(out);
    EXPECT_EQ(WEXITSTATUS(status), SIGINT) << read_file(out);
    EXPECT_FALSE(fs::exists(work / "new.enq")) << "nothing was made";
}

// The real program: a wrong option or two files show the usage, which names -s, and end with
// -6 (250 to the parent).
TEST_F(start, UsageNamesTheDirectoryOptionAndEndsWith250) {
    std::string script = top.write("keys", "");
    std::string keylog = (top.path() / "keys.log").string();
    scoped_env keys("TVXKEYSCRIPT", script.c_str());
    scoped_env keylog_env("TVXKEYLOG", keylog.c_str());
    for (std::vector<std::string> args : {std::vector<std::string>{"-x"}, {"-ax", "q.enq"}, {"a.enq", "b.enq"}}) {
        SCOPED_TRACE(args[0]);
        child_result r = run_child(std::string(TVX_BIN_DIR) + "/tvxquerydef", "tvxquerydef", work.string(), args);
        EXPECT_EQ(r.code, 250) << r.err;
        std::string log = read_file(keylog);
        EXPECT_NE(log.find("Usage: tvxquerydef [-a] [-s directory] file.enq"), std::string::npos) << log;
        EXPECT_EQ(log.find("-e directory"), std::string::npos);
    }
}

TEST_F(start, OptionsAndFileArgument) {
    struct {
        std::vector<std::string> args;
        int result;
        bool dir_mode, add;
        std::string dir, file;
    } cases[] = {
        {{"sales"}, 0, false, false, "", "sales"},
        {{"-s"}, 0, true, false, "", ""},
        {{"-s", "/q"}, 0, true, false, "/q", ""},
        {{"-as", "/q", "x.enq"}, 0, false, true, "/q", "x.enq"},
        {{"-a", "-s", "/q"}, 0, true, true, "/q", ""},
        {{"-e", "/q"}, -1, false, false, "", ""},
        {{"a", "b"}, -1, false, false, "", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args.size() ? c.args[0] : "");
        qd_reset_state();
        std::vector<std::string> words{"tvxquerydef"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        EXPECT_EQ(qd_parse_args(int(argv.size()), argv.data()), c.result);
        if (c.result != 0) continue;
        EXPECT_EQ(qd.dir_mode, c.dir_mode);
        EXPECT_EQ(qd.add_flag, c.add);
        EXPECT_EQ(qd.query_dir, c.dir);
        EXPECT_EQ(qd.current_file, c.file);
    }
}

// The extension test is case-sensitive: "sales" loads sales.enq, "sales.ENQ" names a new file.
TEST_F(start, FileNamesGetTheExtension) {
    top.write("queries/sales.enq", "select\n\tcust.custname\nfrom\n\tcust\n");
    play("Esc");
    EXPECT_EQ(run({(work / "sales").string()}), 0) << log();
    EXPECT_EQ(qd.current_file, (work / "sales.enq").string());
    EXPECT_TRUE(logged("'" + (work / "sales").string() + "'")) << log();

    qd_reset_state();
    qd.dict = test_dictionary();
    qd.end_process = [](int code) -> void { throw qd_ended{code}; };
    gui.calls.clear();
    play("Esc");
    EXPECT_EQ(run({(work / "sales.ENQ").string()}), 0) << log();
    EXPECT_TRUE(logged("'sales.ENQ.enq'")) << log();  // offered in the enquiry-addition window
}

// A query with errors cannot be modified: file mode ends with -6.
TEST_F(start, AQueryWithErrorsEndsTheTool) {
    top.write("queries/bad.enq", "select\n\tcust.custname\nfrom\n\tcust\nformat is bogus\n");
    EXPECT_EQ(run({(work / "bad.enq").string()}), -6) << log();
    EXPECT_TRUE(logged("Errors found - can't modify")) << log();
}

// Both work files are made unique with mkstemp, readable by the user alone, and removed at
// the end of the tool.
TEST_F(start, WorkFilesAreMadeWithMode0600AndRemoved) {
    ASSERT_EQ(qd_make_work_files(), 0);
    for (const std::string& f : {qd.union_file, qd.scratch_file}) {
        struct stat st;
        ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
        EXPECT_EQ(fs::path(f).parent_path(), tmp);
    }
    EXPECT_EQ(fs::path(qd.union_file).filename().string().substr(0, 2), "R1");
    EXPECT_EQ(fs::path(qd.scratch_file).filename().string().substr(0, 1), "B");
    std::string u = qd.union_file, s = qd.scratch_file;
    ASSERT_EQ(qd_make_work_files(), 0);
    EXPECT_NE(qd.union_file, u);  // every call makes new names
    fs::remove(u);
    fs::remove(s);

    // A whole run: nothing of them stays behind.
    qd_remove_work_files();
    play("Esc");
    EXPECT_EQ(run({"-s", work.string()}), 0);
    EXPECT_TRUE(fs::is_empty(tmp));
}

// The help text is paged 23 lines at a time; an Escape at a page end stops the paging.
TEST_F(start, HelpPages23Lines) {
    std::string text;
    for (int i = 1; i <= 50; ++i) text += "help line " + std::to_string(i) + "\n";
    qd.help_file = top.write("root/bin/tvxquerydef.hlp", text);
    scr_open();
    play("Enter Enter Enter");
    EXPECT_EQ(qd_help_key(), 0);
    EXPECT_TRUE(logged("row=22 col=0 'help line 23'")) << log();
    EXPECT_TRUE(logged("row=0 col=0 'help line 24'"));
    EXPECT_TRUE(logged("row=22 col=0 'help line 46'"));
    EXPECT_TRUE(logged("row=3 col=0 'help line 50'"));
    EXPECT_FALSE(logged("row=23 col=0"));

    gui.calls.clear();
    play("Esc");
    EXPECT_EQ(qd_help_key(), 0);
    EXPECT_TRUE(logged("'help line 23'"));
    EXPECT_FALSE(logged("'help line 24'")) << log();

    qd.help_file = (top.path() / "none.hlp").string();
    gui.calls.clear();
    play("Enter");
    qd_help_key();
    EXPECT_TRUE(logged("Help file '" + qd.help_file + "' not found")) << log();
}

}  // namespace
