// Starting programs and documents, waiting with the pump running, the search order.
#include "foundation/clock.h"
#include "foundation/process.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/state.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {
class process : public ::testing::Test {
protected:
    temp_dir dir;
    poll_loop loop;
    void SetUp() override { set_app_loop(&loop); }
    void TearDown() override {
        set_app_loop(nullptr);
        gui_set_backend(nullptr);
    }
    // An executable script below the temporary directory.
    std::string script(const std::string& name, const std::string& body) {
        std::string p = dir.write(name, "#!/bin/sh\n" + body + "\n");
        chmod(p.c_str(), 0755);
        return p;
    }
};

// A reaped child has no /proc entry any more (a zombie keeps one).
bool gone(pid_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }
}  // namespace

TEST_F(process, wait_returns_the_exit_status_while_the_pump_keeps_ticking) {
    // The child ends only after the pump has run: its idle round makes the file it waits for.
    std::string flag = dir.str() + "/go";
    int idle = 0;
    loop.set_idle_handler([&](long) {
        if (idle++ == 0) std::ofstream(flag) << "go";
        return false;
    });
    std::string child = script("child", "while [ ! -e '" + flag + "' ]; do sleep 0.05; done; exit 3");
    const char* args[] = {child.c_str(), nullptr};
    EXPECT_EQ(run_program_wait(child.c_str(), args, nullptr), 768);
    EXPECT_GE(idle, 1);
    EXPECT_EQ(waited_child(), 0);
    int last = last_process;
    errno = 0;
    EXPECT_EQ(waitpid(last, nullptr, WNOHANG), -1);  // already reaped: no zombie
    EXPECT_EQ(errno, ECHILD);
}

// A second after a wait the program's window is brought to the front once more, by a timer that
// ends itself; the start of another program cancels it. Seconds pass on a test clock.
namespace {
uint64_t clock_now = 0;
}  // namespace

TEST_F(process, a_second_after_a_wait_the_window_comes_to_the_front_again) {
    gui_recorder gui{loop};
    gui_set_backend(&gui);
    clock_now = 1'000'000;
    set_clock([] { return clock_now; });
    std::string child = script("quick", "exit 0");
    const char* args[] = {child.c_str(), nullptr};
    // Pumps until the timer has ended, for at most a few seconds of real time.
    auto pump_until_ended = [&] {
        for (int i = 0; i < 300 && refocus_timer_id(); ++i) {
            loop.wait(10);
            loop.dispatch(false);
        }
    };
    ASSERT_EQ(run_program_wait(child.c_str(), args, nullptr), 0);
    EXPECT_EQ(gui.to_front_calls, 1);
    EXPECT_NE(refocus_timer_id(), 0);
    loop.dispatch(false);
    EXPECT_EQ(gui.to_front_calls, 1) << "not before its second";
    clock_now += 1000;
    pump_until_ended();
    EXPECT_EQ(refocus_timer_id(), 0);
    EXPECT_EQ(gui.to_front_calls, 2);
    clock_now += 5000;
    loop.dispatch(false);
    EXPECT_EQ(gui.to_front_calls, 2) << "once only";

    // Another start cancels a running timer, even one that cannot start anything.
    ASSERT_EQ(run_program_wait(child.c_str(), args, nullptr), 0);
    EXPECT_EQ(gui.to_front_calls, 3);
    EXPECT_EQ(run_program("no-such-program-here", args, nullptr), -1);
    EXPECT_EQ(refocus_timer_id(), 0);
    clock_now += 2000;
    for (int i = 0; i < 5; ++i) loop.dispatch(false);
    EXPECT_FALSE(loop.pending());
    EXPECT_EQ(gui.to_front_calls, 3);

    // A batch run has no window to bring back.
    batch_mode = 1;
    ASSERT_EQ(run_program_wait(child.c_str(), args, nullptr), 0);
    EXPECT_EQ(refocus_timer_id(), 0);
    batch_mode = 0;
    set_clock(nullptr);
}

TEST_F(process, a_missing_program_fails_without_waiting) {
    const char* args[] = {"no-such-program-here", nullptr};
    errno = 0;
    EXPECT_EQ(run_program_wait("no-such-program-here", args, nullptr), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(run_program("no-such-program-here", args, nullptr), -1);
    gui_recorder gui{loop};
    gui_set_backend(&gui);
    EXPECT_EQ(run_command_wait(args), -1);
    EXPECT_EQ(gui.boxes, std::vector<std::string>{"Can't execute 'no-such-program-here'"});
    EXPECT_EQ(run_program_checked(args), -1);
    EXPECT_EQ(gui.boxes.size(), 2u);
    errno = 0;
    int status = 0;
    EXPECT_EQ(wait_process(-1, &status), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(process, a_child_not_waited_for_is_reaped_in_the_background) {
    const char* args[] = {"/bin/true", nullptr};
    int h = run_program("/bin/true", args, nullptr);
    ASSERT_GT(h, 0);
    EXPECT_GT(busy_start(), 0u);
    for (int i = 0; i < 10000 && !gone(h); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(gone(h));
    int status = -1;
    EXPECT_EQ(wait_last_process(&status), h);  // the handle still answers
    EXPECT_EQ(status, 0);
    EXPECT_EQ(last_process, -1);
    // The reaper's word reaches the event loop: the main window comes to the front.
    gui_recorder gui{loop};
    gui_set_backend(&gui);
    loop.wait(10000);
    loop.dispatch(false);
    EXPECT_EQ(gui.to_front_calls, 1);
}

TEST_F(process, arguments_and_environment_arrive_unchanged) {
    std::string out = dir.str() + "/out";
    const char* args[] = {"/bin/sh", "-c", "printf '[%s]' \"$@\" \"$TVXTEST\" > \"$0\"", out.c_str(), "a b",
                          "q\"x", "", nullptr};
    const char* env[] = {"TVXTEST=set here", nullptr};
    EXPECT_EQ(run_program_wait("/bin/sh", args, env), 0);
    EXPECT_EQ(read_file(out), "[a b][q\"x][][set here]");
}

TEST_F(process, documents_and_links_go_to_the_desktop_opener) {
    std::string record = dir.str() + "/opened";
    script("bin/xdg-open", "echo \"$1\" >> '" + record + "'");
    std::string prog = script("bin/tool", "echo tool >> '" + record + "'");
    scoped_env path{"PATH", (dir.str() + "/bin:/usr/bin:/bin").c_str()};
    std::string abs_doc = dir.write("readme", "plain file");
    struct {
        std::string name;
        std::string opened;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"setup.bat", "setup.bat"},
        {"mailto:someone", "mailto:someone"},
        {"http://example.org/x", "http://example.org/x"},
        {abs_doc, abs_doc},              // absolute, not a program
        {"\"" + abs_doc + "\"", abs_doc},  // quotes removed
        {prog, "tool"},                  // absolute program
        {"tool", "tool"},                // searched on PATH
        {"tool.exe", "tool"},            // ".exe" accepted by stripping it
    };
    for (auto& c : cases) {
        std::filesystem::remove(record);
        const char* args[] = {c.name.c_str(), nullptr};
        int h = run_program(c.name.c_str(), args, nullptr);
        ASSERT_GT(h, 0) << c.name;
        int status;
        wait_process(h, &status);
        EXPECT_EQ(read_file(record), c.opened + "\n") << c.name;
    }
}

// Arguments after a document's name reach the application the desktop gives its type, as its
// desktop entry's command line places them; without one the opener gets the document alone.
TEST_F(process, documents_with_arguments_go_to_the_application_of_their_type) {
    std::string record = dir.str() + "/opened";
    script("bin/xdg-open", "echo \"opener $*\" >> '" + record + "'");
    script("bin/viewer", "echo \"viewer $*\" >> '" + record + "'");
    // The desktop's associations: PDF files and mail links have an application, text files none.
    script("bin/xdg-mime", "case \"$2 $3\" in\n"
                           "'filetype '*.pdf) echo application/pdf ;;\n"
                           "'filetype '*) echo text/plain ;;\n"
                           "'default application/pdf') echo viewer.desktop ;;\n"
                           "'default x-scheme-handler/mailto') echo mail-viewer.desktop ;;\n"
                           "*) exit 1 ;;\n"
                           "esac");
    scoped_env path{"PATH", (dir.str() + "/bin:/usr/bin:/bin").c_str()};
    scoped_env data{"XDG_DATA_HOME", (dir.str() + "/share").c_str()};
    dir.write("share/applications/viewer.desktop", "[Desktop Entry]\nName=Viewer\nExec=viewer --page %U\n");
    dir.write("share/applications/mail/viewer.desktop", "[Desktop Entry]\nExec=viewer \"%u\" -x\n");
    struct {
        std::vector<std::string> args;
        std::string opened;
    } cases[] = {
        {{"report.pdf", "3", "two words"}, "viewer --page report.pdf 3 two words"},
        {{"report.pdf"}, "opener report.pdf"},
        {{"mailto:someone", "-s"}, "viewer mailto:someone -x -s"},
        {{"notes.txt", "-n"}, "opener notes.txt"},  // no application known: the opener alone
    };
    for (auto& c : cases) {
        std::filesystem::remove(record);
        std::vector<const char*> args;
        for (auto& a : c.args) args.push_back(a.c_str());
        args.push_back(nullptr);
        EXPECT_EQ(run_program_wait(args[0], args.data(), nullptr), 0) << c.opened;
        EXPECT_EQ(read_file(record), c.opened + "\n") << c.opened;
    }
}

TEST_F(process, search_order) {
    auto exe = [&](const std::string& name) { return script(name, "exit 0"); };
    exe("a/prog.exe");
    exe("a/prog.com");
    exe("b/prog");
    dir.write("c/plain", "not executable");
    exe("d/plain");
    exe("root/bin/helper");
    exe("root/lbin/lhelper");
    exe("cus/custom.exe");
    exe("cus/other.com");
    scoped_env talvex{"TALVEX", (dir.str() + "/root").c_str()};
    scoped_env cus{"CUS", (dir.str() + "/cus").c_str()};
    std::string a = dir.str() + "/a", b = dir.str() + "/b", c = dir.str() + "/c", d = dir.str() + "/d";
    struct {
        std::string name, path, want;
    } cases[] = {
        {"prog", a + ":" + b, a + "/prog.com"},  // .com before .exe in one directory
        {"prog", b + ";" + a, b + "/prog"},
        {"prog.exe", a, a + "/prog.exe"},        // the name as given first
        {"prog.com", a, a + "/prog.com"},
        {"prog.exe", b, b + "/prog"},            // then without the extension
        {"prog.exe", c + ":" + a, a + "/prog.exe"},
        {"plain", c + ":" + d, d + "/plain"},    // not executable: skipped
        {"helper", a, dir.str() + "/root/bin/helper"},
        {"lhelper", "", dir.str() + "/root/lbin/lhelper"},  // default path, then the fallbacks
        {"custom", a, dir.str() + "/cus/custom.exe"},
        {"custom.exe", a, dir.str() + "/cus/custom.exe"},
        {"custom.com", a, ""},                    // no extension is added to a name that has one
        {"other", a, ""},                         // the fallbacks try only ".exe"
        {d + "/plain", "", d + "/plain"},         // absolute: tried alone
        {"a\\prog", dir.str(), a + "/prog.com"},  // backslashes are separators
    };
    for (auto& k : cases) {
        char result[4096] = "";
        int found = find_program(k.name.c_str(), k.path.c_str(), result, sizeof result);
        EXPECT_EQ(found, k.want.empty() ? 0 : 1) << k.name;
        EXPECT_EQ(std::string(result), k.want) << k.name;
    }
    char tiny[8];
    EXPECT_EQ(find_program("prog", a.c_str(), tiny, sizeof tiny), 0);  // never past the buffer
    // The same search for any file, such as a program's source: a plain file counts.
    char result[4096] = "";
    EXPECT_EQ(find_file_on_path("plain", (c + ":" + d).c_str(), result, sizeof result), 1);
    EXPECT_EQ(std::string(result), c + "/plain");
    EXPECT_EQ(find_file_on_path("prog", b.c_str(), result, sizeof result), 1);
    EXPECT_EQ(std::string(result), b + "/prog");
}

TEST_F(process, exec_runs_a_script_without_interpreter_line_through_sh) {
    std::string out = dir.str() + "/out";
    std::string p = dir.write("bin/job", "echo \"ran $1\" > '" + out + "'\n");
    chmod(p.c_str(), 0755);
    pid_t pid = fork();
    if (pid == 0) {
        const char* args[] = {"job", "now", nullptr};
        setenv("PATH", (dir.str() + "/bin").c_str(), 1);
        run_exec("job", args, nullptr);
        _exit(99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(out), "ran now\n");
}

// A program for a terminal runs in the desktop's terminal emulator when there is a display,
// with its whole argument vector after -e; without a display it runs by itself.
TEST_F(process, terminal_programs_run_in_the_terminal_emulator_only_with_a_display) {
    std::string record = dir.str() + "/terminal.args";
    std::string bin = dir.str() + "/bin";
    std::filesystem::create_directories(bin);
    std::string term = dir.write("bin/x-terminal-emulator", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + record + "'\n");
    chmod(term.c_str(), 0755);
    std::string path = bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    scoped_env p("PATH", path.c_str());
    scoped_env wl("WAYLAND_DISPLAY", nullptr);
    const char* args[] = {"/bin/sh", "-c", "exit 2", nullptr};
    {
        scoped_env d("DISPLAY", ":97");
        EXPECT_EQ(run_in_terminal(args[0], args, nullptr), 0);
        EXPECT_EQ(read_file(record), "-e|/bin/sh|-c|exit 2|");
    }
    std::filesystem::remove(record);
    scoped_env d("DISPLAY", nullptr);
    EXPECT_EQ(run_in_terminal(args[0], args, nullptr), 512);
    EXPECT_FALSE(std::filesystem::exists(record));
}
