// Opening documents and addresses: the desktop's opener for a target alone, the application of
// the target's type (from its desktop entry) when arguments go with it.
#include "platform/process/spawn.h"
#include "platform/process/envp.h"
#include "platform/process/xdg.h"
#include "platform/fd/unique_fd.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Runs a helper program (looked up on PATH) and returns the first line it writes, "" when it
// cannot be run, fails or writes nothing.
std::string helper_first_line(const std::vector<std::string>& args, const char* const* envp) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "";
    unique_fd from_child(fds[0]), child_end(fds[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, child_end.get(), 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    pid_t pid = -1;
    char* const* ev = envp ? const_cast<char* const*>(envp) : environ;
    int r = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), ev);
    posix_spawn_file_actions_destroy(&fa);
    child_end.reset();
    std::string out;
    if (r == 0) {
        char buf[512];
        ssize_t n;
        while ((n = read(from_child.get(), buf, sizeof buf)) != 0) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (out.size() < 4096) out.append(buf, size_t(n));
        }
    }
    from_child.reset();
    if (r != 0) return "";
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    size_t end = out.find_first_of("\r\n");
    if (end != std::string::npos) out.resize(end);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

namespace {

// "scheme:..." with a scheme of two letters or more (one letter would be a drive).
std::string scheme_of(const std::string& target) {
    size_t i = 0;
    while (i < target.size() && (std::isalnum((unsigned char)target[i]) || target[i] == '+' || target[i] == '-' ||
                                 target[i] == '.'))
        ++i;
    if (i < 2 || i >= target.size() || target[i] != ':' || !std::isalpha((unsigned char)target[0])) return "";
    std::string s = target.substr(0, i);
    for (auto& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

}  // namespace

// The desktop entry file of an application id, searched in the data directories.
std::string xdg_desktop_file(const std::string& id, const char* const* envp) {
    if (id.empty() || id.find('/') != std::string::npos) return "";
    std::vector<std::string> dirs;
    const char* home = env_lookup(envp, "XDG_DATA_HOME");
    if (home && *home)
        dirs.push_back(home);
    else if (const char* h = env_lookup(envp, "HOME"); h && *h)
        dirs.push_back(std::string(h) + "/.local/share");
    const char* data = env_lookup(envp, "XDG_DATA_DIRS");
    std::string list = data && *data ? data : "/usr/local/share:/usr/share";
    for (size_t pos = 0; pos <= list.size();) {
        size_t end = list.find(':', pos);
        if (end == std::string::npos) end = list.size();
        if (end > pos) dirs.push_back(list.substr(pos, end - pos));
        pos = end + 1;
    }
    // "a-b.desktop" may also stand for applications/a/b.desktop.
    std::string nested = id;
    for (auto& c : nested)
        if (c == '-') c = '/';
    for (auto& d : dirs)
        for (const std::string& name : {id, nested}) {
            std::string p = d + "/applications/" + name;
            if (access(p.c_str(), R_OK) == 0) return p;
        }
    return "";
}

// The value of a key of the [Desktop Entry] group, with the value escapes resolved.
std::string xdg_entry_value(const std::string& file, const char* key) {
    std::ifstream in(file);
    std::string line;
    bool in_group = false;
    size_t n = std::strlen(key);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            in_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_group || line.compare(0, n, key) != 0) continue;
        size_t i = n;
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        while (i < line.size() && line[i] == ' ') ++i;
        std::string v;
        for (; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                char c = line[++i];
                v += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
            } else {
                v += line[i];
            }
        }
        return v;
    }
    return "";
}

namespace {

// Splits an Exec value into words: blanks separate, double quotes enclose (with '\' before
// '"', '`', '$' and '\' inside them). False on an unclosed quote.
bool exec_words(const std::string& exec, std::vector<std::string>& words) {
    std::string w;
    bool have = false, quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1])) {
                w += exec[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                w += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (have) words.push_back(w);
            w.clear();
            have = false;
        } else if (c == '"') {
            quoted = have = true;
        } else {
            w += c;
            have = true;
        }
    }
    if (quoted) return false;
    if (have) words.push_back(w);
    return true;
}

}  // namespace

bool desktop_command(const std::string& exec, const std::string& desktop, const std::string& target,
                     const std::vector<std::string>& args, std::vector<std::string>& argv) {
    std::vector<std::string> words;
    if (!exec_words(exec, words) || words.empty()) return false;
    argv.clear();
    bool target_placed = false, args_placed = false;
    for (auto& w : words) {
        if (w == "%F" || w == "%U") {
            argv.push_back(target);
            argv.insert(argv.end(), args.begin(), args.end());
            target_placed = args_placed = true;
            continue;
        }
        if (w == "%i") {
            std::string icon = xdg_entry_value(desktop, "Icon");
            if (!icon.empty()) {
                argv.push_back("--icon");
                argv.push_back(icon);
            }
            continue;
        }
        std::string out;
        for (size_t i = 0; i < w.size(); ++i) {
            if (w[i] != '%' || i + 1 >= w.size()) {
                out += w[i];
                continue;
            }
            char code = w[++i];
            switch (code) {
            case '%': out += '%'; break;
            case 'f':
            case 'u':
                out += target;
                target_placed = true;
                break;
            case 'c': out += xdg_entry_value(desktop, "Name"); break;
            case 'k': out += desktop; break;
            default: break;  // deprecated codes vanish
            }
        }
        // A word that was one field code with nothing to stand for goes.
        if (!(out.empty() && w.size() == 2 && w[0] == '%')) argv.push_back(out);
    }
    if (!target_placed) argv.push_back(target);
    if (!args_placed) argv.insert(argv.end(), args.begin(), args.end());
    return !argv.empty() && !argv[0].empty();
}

pid_t proc_open_document(const char* target, const char* const* args, const char* const* envp, bool* direct) {
    if (direct) *direct = false;
    std::vector<std::string> extra;
    for (const char* const* a = args; a && *a; ++a) extra.push_back(*a);
    if (!extra.empty()) {
        std::string t = target;
        std::string scheme = scheme_of(t);
        std::string type = !scheme.empty() ? "x-scheme-handler/" + scheme
                                           : helper_first_line({"xdg-mime", "query", "filetype", t}, envp);
        std::string id = type.empty() ? "" : helper_first_line({"xdg-mime", "query", "default", type}, envp);
        std::string file = xdg_desktop_file(id, envp);
        std::vector<std::string> argv;
        if (!file.empty() && desktop_command(xdg_entry_value(file, "Exec"), file, t, extra, argv)) {
            std::vector<const char*> av;
            for (auto& a : argv) av.push_back(a.c_str());
            av.push_back(nullptr);
            pid_t pid = proc_spawn(av[0], av.data(), envp, true);
            if (pid >= 0 && direct) *direct = true;
            if (pid >= 0) return pid;
        }
    }
    const char* argv[] = {"xdg-open", target, nullptr};
    return proc_spawn("xdg-open", argv, envp, true);
}
