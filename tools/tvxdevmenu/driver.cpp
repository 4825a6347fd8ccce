// Options, modes, the environment table and the start of child programs.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/paths.h"
#include "platform/process/spawn.h"
#include "tools/tvxdevmenu/devmenu.h"
#include "tools/tvxdevmenu/messages.h"

extern char** environ;

dm_state dm;

namespace {
void show_stderr(const std::string&) {}
int answer_default(const std::string&, int default_yes) { return default_yes; }

std::vector<const char*> c_vector(const std::vector<std::string>& v) {
    std::vector<const char*> out;
    for (const auto& s : v) out.push_back(s.c_str());
    out.push_back(nullptr);
    return out;
}

bool ends_in_sep(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }
}  // namespace

dm_messages dm_msg = {show_stderr, [](const std::string& text) { dm_msg.show(text); }, answer_default, nullptr,
                      nullptr, nullptr};
dm_spawner dm_spawn = {dm_spawn_real};

int dm_spawn_real(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool wait,
                  bool quiet_stdout) {
    if (argv.empty()) return -1;
    auto av = c_vector(argv);
    auto ev = c_vector(env);
    // The child inherits standard output; for a quiet child it is /dev/null while it starts.
    int saved = -1;
    if (quiet_stdout) {
        int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null_fd < 0) return -1;
        saved = fcntl(1, F_DUPFD_CLOEXEC, 3);
        dup2(null_fd, 1);
        close(null_fd);
    }
    pid_t pid = proc_spawn(av[0], av.data(), ev.data(), std::strchr(av[0], '/') == nullptr);
    int err = errno;
    if (saved >= 0) {
        dup2(saved, 1);
        close(saved);
    }
    if (pid < 0) {
        errno = err;
        return -1;
    }
    if (!wait) {
        proc_reap_in_background(pid, [] {});
        return 0;
    }
    int code = -1;
    if (proc_wait(pid, -1, &code) != 1) return -1;
    return code;
}

void dm_reset() {
    dm = dm_state{};
    for (char** e = environ; e && *e; ++e) dm.env.emplace_back(*e);
    dm_set_mode('S');
}

const char* dm_getenv(const std::string& name) {
    for (const auto& e : dm.env)
        if (e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=')
            return e.c_str() + name.size() + 1;
    return nullptr;
}

void dm_set_env(const std::string& name, const std::string& value) {
    std::string upper = name.substr(0, 199);
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string entry = (upper + "=" + value).substr(0, 199);
    setenv(upper.c_str(), entry.c_str() + upper.size() + 1, 1);
    for (auto& e : dm.env)
        if (e.size() > upper.size() && e.compare(0, upper.size(), upper) == 0 && e[upper.size()] == '=') {
            e = entry;
            return;
        }
    dm.env.push_back(entry);
}

void dm_read_environment() {
    const char* cwd = dm_getenv("CWD");
    if (cwd) {
        dm.data_dir = cwd;
    } else {
        char buf[4096];
        dm.data_dir = getcwd(buf, sizeof buf) ? buf : ".";
    }
    dm.source_dir = dm.data_dir;
    if (!ends_in_sep(dm.source_dir)) dm.source_dir += '/';
    if (!dm.install_dir.empty() && !ends_in_sep(dm.install_dir)) dm.install_dir += '/';
    const char* q = dm_getenv("TVXQUEUE");
    dm.batch_queue = q ? q : "2";
    const char* v;
    dm.global_dict = (v = dm_getenv("TVXDICT")) ? v : "";
    dm.local_dict = (v = dm_getenv("TVXUSRDICT")) ? v : "";
    dm.path_list = (v = dm_getenv("TVXPATH")) ? std::string(v).substr(0, 299) : "";
    v = dm_getenv("EDIT");
    if (v && *v) {
        dm.editor = v;
        dm.editor_from_env = true;
    } else {
        dm.editor = dm.install_dir + "bin/tvxtext";
    }
}

std::string dm_usage_text() {
    return std::string(dm_text(17366)) + " " + dm.program_name + " [-epr] [-s " + dm_text(17365) + "] [-w " +
           dm_text(17364) + "]";
}

int dm_parse_options(const std::vector<std::string>& args) {
    dm.file_mode = 'S';
    size_t i = 0;
    while (i < args.size() && !args[i].empty() && args[i][0] == '-') {
        const std::string& a = args[i++];
        for (size_t k = 1; k < a.size(); ++k) {
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(a[k])));
            if (c == 'e') {
                dm.file_mode = 'E';
                dm.started_for_queries = true;
            } else if (c == 'p' || c == 'r') {
            } else if (c == 's' || c == 'w') {
                // An option without its argument is a usage error.
                if (i >= args.size()) {
                    dm_msg.show(dm_usage_text());
                    return 255;
                }
                const std::string& val = args[i++];
                if (c == 'w') {
                    dm.work_file_name = val;
                    continue;
                }
                struct stat st;
                if (stat(val.c_str(), &st) != 0) {
                    dm_msg.show(dm_named(17173, val, 17126));
                    return 255;
                }
                dm.source_dir = val;
                if (!ends_in_sep(dm.source_dir)) dm.source_dir += '/';
            } else {
                dm_msg.show(dm_usage_text());
                return 255;
            }
        }
    }
    if (!(dm.perms & (PERM_SHELL | PERM_4GL))) dm.file_mode = 'E';
    dm_set_mode(dm.file_mode);
    return 0;
}

void dm_set_mode(char mode) {
    static const struct {
        char mode;
        const char* ext[3];
        int flags[3];
    } modes[] = {
        {'S', {".spl", ".op6", ".hlp"}, {7, 7, 5}},
        {'E', {".enq", "", ""}, {7, 0, 0}},
        {'O', {".op6", ".spl", ".hlp"}, {7, 6, 6}},
        {'H', {".hlp", ".spl", ".op6"}, {7, 0, 0}},
    };
    int m = 0;
    for (int k = 0; k < 4; ++k)
        if (modes[k].mode == mode) m = k;
    dm.file_mode = modes[m].mode;
    for (int k = 0; k < DM_SLOTS; ++k) {
        dm.ext_slots[k] = k < 3 ? modes[m].ext[k] : "";
        dm.slot_flags[k] = k < 3 ? modes[m].flags[k] : 0;
    }
}

int dm_run_tool(bool quiet_stdout) {
    bool wait = !dm.no_wait && !(dm.editor_from_env && !dm.tool_argv.empty() && dm.tool_argv[0] == dm.editor);
    dm.no_wait = false;
    int r = dm_spawn.start(dm.tool_argv, dm.env, wait, quiet_stdout);
    if (r < 0) {
        dm_msg.show(dm_named(17411, (dm.tool_argv.empty() ? std::string() : dm.tool_argv[0])));
        return 0;
    }
    return r >= 128 ? 0 : 1;
}

int dm_apply_setting(dm_setting which, const std::string& value) {
    switch (which) {
        case SET_DATA_DIR:
            if (chdir(value.c_str()) != 0) {
                dm_msg.show(dm_named(17051, value));
                return 0;
            }
            dm_set_env("CWD", value);
            dm.data_dir = value;
            set_cur_dir(value.c_str());
            break;
        case SET_GLOBAL_DICT: dm_set_env("TVXDICT", value); dm.global_dict = value; break;
        case SET_LOCAL_DICT: dm_set_env("TVXUSRDICT", value); dm.local_dict = value; break;
        case SET_PATH_LIST: dm_set_env("TVXPATH", value); dm.path_list = value; break;
        case SET_EDITOR: dm_set_env("EDIT", value); dm.editor = value; return 1;
    }
    dm.panel_dirty = true;
    return 1;
}
