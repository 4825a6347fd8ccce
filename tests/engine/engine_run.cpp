/*
 * Gives each test a temporary install root and work folder, and runs the compiler and the runtime
 * there. Sources are copied or written into the work folder, compiled in it and then run from it,
 * so a program has to be compiled before it is run. Most commands go through the shell by way of
 * run_command, while run_bounded forks the runtime itself to tell an exit from a signal and to
 * enforce a deadline. The runs share fixed file names in the work folder, so results are read back
 * before the next run replaces them.
 */
#include "tests/engine/engine_run.h"
#include "tests/support/argv.h"
#include "tests/support/shell_command.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

// The output is appended, so a caller that reuses its string keeps the text of earlier commands.
int run_command(const std::string& command, std::string* output) {
    shell_result r = run_shell(command + " 2>&1");
    *output += r.output;
    return r.status;
}

// Drops spaces and carriage returns at line ends but keeps tabs and empty lines: "a \r\n\nb" gives
// "a", "" and "b".
std::vector<std::string> trimmed_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// A source that doesn't compile or leaves no table is passed over, so the result can be shorter
// than the list of sources and positions need not match.
std::vector<std::string> compiled_tables(engine_root& root, const std::vector<std::string>& sources) {
    std::vector<std::string> tables;
    for (const std::string& source : sources) {
        std::string name = root.copy_program(source);
        if (root.compile(name) != 0) continue;
        // Takes off a four-character extension: "sum.spl" becomes "sum.op6".
        std::string table = root.dir() + "/" + name.substr(0, name.size() - 4) + ".op6";
        if (fs::exists(table)) tables.push_back(read_file(table));
    }
    return tables;
}

engine_root::engine_root(int level) {
    root_ = tmp_.str() + "/root";
    work_ = tmp_.str() + "/work";
    fs::create_directories(root_ + "/lib");
    fs::create_directories(work_);
    // A link, not a copy: the programs are the built ones, while lib and its files belong to this
    // root alone.
    fs::create_symlink(TVX_BIN_DIR, root_ + "/bin");
    // getlogin may return null, as in a session without a terminal, so USER is tried first and
    // "root" is the last resort.
    char* login = getlogin();
    std::string name = getenv("USER") ? getenv("USER") : (login ? login : "root");
    std::string users;
    // Both records carry the level given: with level 5, user ann gets a line that starts
    // "ann:5:N:". When the user is root, the same line is written twice.
    for (const char* n : {name.c_str(), "root"})
        users += std::string(n) + ":" + std::to_string(level) + ":N::Test User::A:::0:\n";
    tmp_.write("root/lib/tvxuser", users);
}

// Returns the bare file name, since compile changes to the work folder first. Copying the same
// program again replaces the earlier copy.
std::string engine_root::copy_program(const std::string& from) {
    fs::path to = fs::path(work_) / fs::path(from).filename();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to.filename().string();
}

// What the compiler prints is dropped. Callers judge by the status and read the .err file in the
// work folder for the reasons.
int engine_root::compile(const std::string& source) {
    std::string out;
    return run_command("cd '" + work_ + "' && TALVEX='" + root_ + "' '" + root_ + "/bin/tvxcompile' -l -n '" + source +
                           "'",
                       &out);
}

int engine_root::compile_text(const std::string& name, const std::string& text) {
    std::ofstream(work_ + "/" + name + ".spl") << text;
    return compile(name + ".spl");
}

std::string engine_root::copy_test_program(const std::string& source) {
    return copy_program(std::string(TVX_TEST_DATA) + "/" + source);
}

int engine_root::compile_test_program(const std::string& source) { return compile(copy_test_program(source)); }

// Does the same as compile_test_program, but a failure is also recorded in the running test
// together with the .err and .lis texts. The caller still has to stop on false.
bool engine_root::compiled_test_program(const std::string& source) {
    if (compile_test_program(source) == 0) return true;
    std::string stem = fs::path(source).stem().string(), listing;
    for (const char* suffix : {".err", ".lis"}) {
        std::ifstream in(work_ + "/" + stem + suffix);
        listing += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ADD_FAILURE() << source << " does not compile\n" << listing;
    return false;
}

run_result engine_root::run(const std::string& program, const std::vector<std::string>& args,
                            const std::string& exit_file) {
    std::string cmd = "cd '" + work_ + "' && TALVEX='" + root_ + "' TVXPATH= '" + root_ + "/bin/tvxrun' -b";
    if (!exit_file.empty()) cmd += " -r '" + exit_file + "'";
    cmd += " -p params.txt '" + program + "'";
    // The quotes keep an argument with spaces as one word; it must not itself hold a single quote.
    for (const std::string& a : args) cmd += " '" + a + "'";
    // Removing the old file keeps a run that fails early from handing back the previous run's
    // values.
    fs::remove(work_ + "/params.txt");
    run_result r;
    r.status = run_command(cmd, &r.output);
    r.params = read_file(work_ + "/params.txt");
    return r;
}

// The arguments go to the shell as they are, so the caller does the quoting and adds -b or "-p
// params.txt" where wanted. With zero seconds there is neither a time limit nor a file size limit.
run_result engine_root::run_raw(const std::string& arguments, int seconds) {
    fs::remove(work_ + "/params.txt");
    run_result r;
    std::string limit = seconds > 0 ? "ulimit -f 65536 && " : "";
    // KILL can't be caught, so even a program that ignores other signals ends at the limit.
    std::string bound = seconds > 0 ? "timeout -s KILL " + std::to_string(seconds) + " " : "";
    r.status = run_command("cd '" + work_ + "' && " + limit + "TALVEX='" + root_ + "' TVXPATH= " + bound + "'" + root_ +
                               "/bin/tvxrun' " + arguments,
                           &r.output);
    r.params = read_file(work_ + "/params.txt");
    return r;
}

run_result engine_root::run_on_keys(const std::string& keys, const std::string& arguments, std::string* transcript,
                                    int seconds) {
    std::string script = work_ + "/keys.txt", log = work_ + "/log.txt";
    std::ofstream(script) << keys << "\n";
    // The log of an earlier session must not pass for this one's transcript.
    fs::remove(log);
    // The shell started by run_raw inherits these two variables, so both objects have to live
    // until it returns.
    scoped_env keys_env("TVXKEYSCRIPT", script.c_str());
    scoped_env log_env("TVXKEYLOG", log.c_str());
    run_result r = run_raw(arguments, seconds);
    *transcript = read_file(log);
    return r;
}

// Returns the first sign of a crash found in the output or the log, or an empty string. The
// sanitizers' texts come before the bare signal because they say more.
std::string crash_sign(const engine_root::bounded_result& r, const std::string& log) {
    for (const char* sign : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "TERMINATION SIGNAL"})
        if (r.output.find(sign) != std::string::npos || log.find(sign) != std::string::npos) return sign;
    if (r.finished && r.signal) return "signal " + std::to_string(r.signal);
    return "";
}

std::string engine_root::error_log() const { return read_file(root_ + "/lib/error.log"); }

engine_root::bounded_result engine_root::run_bounded(const std::string& program, const std::vector<std::string>& args,
                                                     int seconds, bool batch) {
    bounded_result r;
    std::string exe = root_ + "/bin/tvxrun", out = work_ + "/bounded.out";
    std::vector<std::string> words{exe};
    if (batch) words.push_back("-b");
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv = argv_of(words);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit ends the child without running the test program's exit handlers or flushing its
        // copied buffers a second time.
        if (fd < 0 || chdir(work_.c_str()) != 0) _exit(127);
        // Both streams share one file and one offset, so messages stay in the order they were
        // written.
        dup2(fd, 1);
        dup2(fd, 2);
        setenv("TALVEX", root_.c_str(), 1);
        setenv("TVXPATH", "", 1);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0) return r;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pid_t done = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop looks every 2
    // milliseconds until the child ends or the deadline passes.
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (done == 0) {
        kill(pid, SIGKILL);
        // The blocking wait collects the killed child, so no zombie is left and its output file is
        // no longer being written.
        waitpid(pid, &status, 0);
    } else {
        r.finished = true;
        // Only one of the two applies: exit code 3 sets status to 3, while an abort sets signal to
        // 6 and leaves status as it was.
        if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    }
    r.output = read_file(out);
    return r;
}
