#include "foundation/process.h"

#include "foundation/clock.h"
#include "foundation/compat.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/screen_services.h"
#include "foundation/signals.h"
#include "platform/process/spawn.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

int last_process = -1;
namespace {
uint64_t busy_since = 0;
int child_thread = 0;
int refocus_timer = 0;
}  // namespace
uint64_t busy_start() { return busy_since; }
int waited_child() { return child_thread; }
int refocus_timer_id() { return refocus_timer; }

// Cleared by run_program_wait just before its start, set by every start: a start is waited
// exactly when it comes from there.
static int waited_marker = 1;

static bool is_program_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

static bool ends_with_ci(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)s[s.size() - n + i]) != tail[i]) return false;
    return true;
}

static std::string unquoted(const char* name) {
    std::string s = name;
    if (!s.empty() && s[0] == '"') {
        size_t e = s.find('"', 1);
        s = s.substr(1, e == std::string::npos ? std::string::npos : e - 1);
    }
    return s;
}

// A name with an extension other than ".exe", an absolute name that is not a program, or a
// link ("scheme:...") is a document.
static bool is_document(const char* name) {
    size_t len = std::strlen(name);
    for (size_t k = 0; k < 9 && k < len; ++k) {
        char c = name[len - 1 - k];
        if (c == '/' || c == '\\') break;
        if (c == '.') {
            std::string ext(name + len - 1 - k);
            size_t q = ext.find_first_of("\"'");
            if (q != std::string::npos) ext.resize(q);
            for (auto& ch : ext) ch = char(std::tolower((unsigned char)ch));
            return ext != ".exe";
        }
    }
    const char* p = name[0] == '"' ? name + 1 : name;
    bool absolute = p[0] == '/' || p[0] == '\\' ||
                    (std::isalpha((unsigned char)p[0]) && p[1] == ':' && (p[2] == '/' || p[2] == '\\'));
    if (absolute) {
        // The program itself carries no ".exe" here: either form counts.
        std::string s = unquoted(name);
        return !is_program_file(s) && !is_program_file(s + ".exe");
    }
    size_t i = 0;
    while (std::isalpha((unsigned char)p[i])) ++i;
    return i > 0 && p[i] == ':';
}

static bool is_plain_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The search of find_program, with the test a candidate must pass.
static int search_path(const char* name, const char* path, char* result, size_t size,
                       bool (*usable)(const std::string&)) {
    if (!name || !*name) return 0;
    std::string n = name;
    for (auto& c : n)
        if (c == '\\') c = '/';
    // An extension may be added only to a name without a dot in its last component. A name
    // that carries ".exe" or ".com" is tried as it is, and then without it, since programs
    // here usually carry no such extension.
    size_t slash = n.find_last_of('/');
    bool may_add = n.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos;
    std::string bare;
    if (ends_with_ci(n, ".exe") || ends_with_ci(n, ".com")) bare = n.substr(0, n.size() - 4);
    auto found = [&](const std::string& candidate) {
        if (!usable(candidate) || candidate.size() + 1 > size) return false;
        std::memcpy(result, candidate.c_str(), candidate.size() + 1);
        return true;
    };
    auto as_given = [&](const std::string& dir) { return found(dir + n) || (!bare.empty() && found(dir + bare)); };
    auto try_in = [&](const std::string& dir) {
        return as_given(dir) || (may_add && (found(dir + n + ".com") || found(dir + n + ".exe")));
    };
    bool absolute = n[0] == '/' || (std::isalpha((unsigned char)n[0]) && n.size() > 1 && n[1] == ':');
    if (absolute) {
        if (try_in("")) return 1;
    } else {
        for (std::string entry : dir_list_entries(path && *path ? path : "/talvex/bin;/talvex/lbin;/talvex/lmr;.")) {
            entry.resize(std::min<size_t>(entry.size(), 259));
            if (entry.empty()) entry = ".";
            if (try_in(entry + (entry.back() == '/' ? "" : "/"))) return 1;
        }
    }
    install_root_once();
    std::vector<std::string> fallback = {std::string(tvx_bin_dir()), std::string(tvx_root()) + "lbin",
                                         std::string(tvx_net_root()) + "lbin"};
    for (const char* var : {"CUS", "LMR"})
        if (const char* v = std::getenv(var)) fallback.push_back(v);
    for (auto& dir : fallback) {
        if (dir.empty()) continue;
        std::string d = dir + (dir.back() == '/' ? "" : "/");
        if (as_given(d) || (may_add && found(d + n + ".exe"))) return 1;
    }
    return 0;
}

int find_program(const char* name, const char* path, char* result, size_t size) {
    return search_path(name, path, result, size, is_program_file);
}

int find_file_on_path(const char* name, const char* path, char* result, size_t size) {
    return search_path(name, path, result, size, is_plain_file);
}

// The refocus timer: a thread that watches the run's clock and, a second after it was started,
// posts the program's window to the front once more; the posted event ends the timer. A start
// of another program cancels it (the thread is told and joined, so nothing is posted after), and
// so does the end of the program, before anything the thread uses is destroyed. Its state is
// never destroyed, so that a process that ends without that (std::_Exit) leaves it intact.
namespace {
struct refocus_state {
    std::mutex mu;
    std::condition_variable cv;
    int generation = 0;
    std::thread* watch = nullptr;
};
refocus_state& refocus() {
    static refocus_state* state = new refocus_state;
    return *state;
}
}  // namespace

static void refocus_cancel() {
    refocus_state& r = refocus();
    {
        std::lock_guard<std::mutex> lock(r.mu);
        ++r.generation;
    }
    refocus_timer = 0;
    r.cv.notify_all();
    if (r.watch) {
        r.watch->join();
        delete r.watch;
        r.watch = nullptr;
    }
}

static void refocus_start() {
    refocus_cancel();
    refocus_state& r = refocus();
    static bool ends_with_program = std::atexit(refocus_cancel) == 0;
    (void)ends_with_program;
    int id;
    {
        std::lock_guard<std::mutex> lock(r.mu);
        id = ++r.generation;
    }
    refocus_timer = id;
    uint64_t due = tick_ms() + 1000;
    r.watch = new std::thread([&r, id, due] {
        std::unique_lock<std::mutex> lock(r.mu);
        while (r.generation == id && tick_ms() < due) r.cv.wait_for(lock, std::chrono::milliseconds(20));
        if (r.generation != id) return;
        lock.unlock();
        screen_calls.post([id] {
            if (refocus_timer != id) return;
            refocus_timer = 0;
            if (!screen_calls.batch()) screen_calls.to_front(0);
        });
    });
}

static void bring_back() {
    screen_calls.post([] {
        if (!screen_calls.batch()) screen_calls.to_front(0);
    });
}

int run_program(const char* program, const char* const* args, const char* const* env) {
    if (!program || !*program) {
        errno = ENOENT;
        return -1;
    }
    bool waited = waited_marker == 0;
    waited_marker = 1;
    refocus_cancel();
    if (is_document(program)) {
        // The arguments after the name go to the application that opens the document.
        std::string doc = unquoted(program);
        bool direct = false;
        pid_t pid = proc_open_document(doc.c_str(), args && args[0] ? args + 1 : nullptr, env, &direct);
        if (pid < 0) return -1;
        if (direct) {
            if (!waited) proc_reap_in_background(pid, nullptr);
        } else if (!waited || screen_calls.batch()) {
            proc_wait(pid, -1, nullptr);  // the opener hands the document on and ends
        }
        last_process = pid;
        child_thread = 0;
        if (!waited) busy_since = tick_ms();
        return pid;
    }
    std::string app;
    if (program[0] == '"') {
        app = unquoted(program);
    } else {
        char buf[4096];
        if (!find_program(program, std::getenv("PATH"), buf, sizeof buf)) {
            errno = ENOENT;
            return -1;
        }
        app = buf;
    }
    const char* own[] = {program, nullptr};
    pid_t pid = proc_spawn(app.c_str(), args && args[0] ? args : own, env, false);
    if (pid < 0) return -1;
    last_process = pid;
    if (!waited) {
        child_thread = 0;
        proc_reap_in_background(pid, bring_back);
        busy_since = tick_ms();
    } else {
        child_thread = pid;
        busy_since = 0;
    }
    return pid;
}

int wait_process(int handle, int* status) {
    if (handle == -1) {
        errno = ECHILD;
        return -1;
    }
    int code = 0;
    int r;
    while ((r = proc_wait(handle, 1000, &code)) == 0) screen_calls.idle();
    if (r < 0) return -1;
    if (status) *status = code << 8;
    child_thread = 0;
    busy_since = 0;
    if (!screen_calls.batch()) {
        screen_calls.to_front(0);
        refocus_start();
    }
    return handle;
}

int wait_last_process(int* status) {
    int r = wait_process(last_process, status);
    last_process = -1;
    return r;
}

int run_program_wait(const char* program, const char* const* args, const char* const* env) {
    waited_marker = 0;
    int handle = run_program(program, args, env);
    if (handle == -1) return -1;
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old);
    int status = 0, r;
    do {
        r = wait_process(handle, &status);
    } while (r == -1 && errno == EINTR);
    sigaction(SIGINT, &old, nullptr);
    return r == -1 ? -1 : status;
}

// With a display the program runs in the desktop's terminal emulator; without one (or in a
// batch run) it runs as a plain child.
int run_in_terminal(const char* program, const char* const* args, const char* const* env) {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    char term[4096];
    if (((x && *x) || (w && *w)) && !screen_calls.batch() &&
        find_program("x-terminal-emulator", std::getenv("PATH"), term, sizeof term)) {
        std::vector<const char*> argv = {term, "-e"};
        if (args && args[0]) {
            for (int i = 0; args[i]; ++i) argv.push_back(args[i]);
        } else {
            argv.push_back(program);
        }
        argv.push_back(nullptr);
        return run_program_wait(term, argv.data(), env);
    }
    return run_program_wait(program, args, env);
}

int run_exec(const char* program, const char* const* args, const char* const* env) {
    char path[4096];
    if (!find_program(program, std::getenv("PATH"), path, sizeof path)) {
        errno = ENOENT;
        return -1;
    }
    char* const* ev = env ? const_cast<char* const*>(env) : environ;
    const char* own[] = {program, nullptr};
    if (!args || !args[0]) args = own;
    execve(path, const_cast<char* const*>(args), ev);
    if (errno != ENOEXEC) return -1;
    // Not a program: a script, run by the interpreter its first line names, else /bin/sh.
    std::string interp = "/bin/sh";
    if (FILE* f = std::fopen(path, "r")) {
        char line[512];
        if (std::fgets(line, sizeof line, f) && line[0] == '#' && line[1] == '!') {
            const char* p = line + 2;
            while (*p == ' ' || *p == '\t') ++p;
            std::string cand;
            while ((unsigned char)*p > ' ') cand += *p++;
            if (!cand.empty() && access(cand.c_str(), X_OK) == 0) interp = cand;
        }
        std::fclose(f);
    }
    std::vector<const char*> argv = {interp.c_str(), path};
    for (int i = 1; args[i] && argv.size() < 98; ++i) argv.push_back(args[i]);
    argv.push_back(nullptr);
    execve(interp.c_str(), const_cast<char* const*>(argv.data()), ev);
    return -1;
}

void after_child() { after_child_hook(); }

static void cant_execute(const char* name) {
    fnd_msg_printf("Can't execute '%s'", name ? name : "");
    screen_calls.status_flush();
}

int run_program_checked(const char* const* args) {
    if (run_program(args[0], args, nullptr) == -1) {
        cant_execute(args[0]);
        return -1;
    }
    return 0;
}

int run_program_wait_checked(const char* const* args) {
    int status = run_program_wait(args[0], args, nullptr);
    if (status == -1) cant_execute(args[0]);
    return status;
}

int run_args_wait_checked(const run_args* rec) { return run_program_wait_checked(rec->args); }

int run_command_wait(const char* const* args) {
    int ready = sig_ready();
    sig_clear_ready();
    screen_calls.suspend();
    int status = run_program_wait(args[0], args, nullptr);
    screen_calls.resume(1);
    if (ready) sig_release();
    if (status == -1) {
        cant_execute(args[0]);
        return -1;
    }
    after_child_hook();
    return status;
}

int run_program_term(const char* const* args) { return run_program_checked(args); }
int run_command_term(const char* const* args) { return run_command_wait(args); }
int run_program_checked_av(int, const char* const* args) { return run_program_checked(args); }
int run_program_term_av(int, const char* const* args) { return run_program_term(args); }
int run_command_wait_av(int, const char* const* args) { return run_command_wait(args); }
int run_command_term_av(int, const char* const* args) { return run_command_term(args); }
