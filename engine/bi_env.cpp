// Built-ins through which a program reads and changes its process environment, changes and
// reads its working directory, lists a directory, makes, removes and tests directories and
// files, tests for a diary entry and reads and writes registry values. The directory search
// and the environment copy belong to the program level that owns the current level.
//
// Paths come from programs as texts: '\' separates like '/', and a name that does not exist as
// written is looked for without regard to case, component by component, as on the file
// systems programs were written for. No path ever reaches a shell.
#include "engine/bi_call.h"
#include "engine/bi_families.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "engine/loader.h"
#include "engine/prog_ctx.h"
#include "engine/start.h"
#include "files/io.h"
#include "files/srv.h"
#include "foundation/date.h"
#include "foundation/dirsearch.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "records/obj_close.h"
#include "records/obj_locks.h"
#include "screen/regpath.h"

extern char** environ;

namespace {

using namespace bi_call;

// ---- calling convention ----

// A text argument as a fixed buffer of max bytes at most takes it: up to its length, stopping
// at the first byte below `stop`, then trailing blanks cut (with `white`, every trailing byte
// of 32 or less).
std::string arg_text(int at, size_t max, unsigned char stop, bool white = false) {
    const char* p = expr_stack.value[at].text;
    size_t n = expr_stack.size[at];
    if (fld_is_number(expr_stack.size[at]) || !p) return std::string();
    if (n > max) n = max;
    size_t k = 0;
    while (k < n && static_cast<unsigned char>(p[k]) >= stop) ++k;
    while (k > 0 && (p[k - 1] == ' ' || (white && static_cast<unsigned char>(p[k - 1]) < ' '))) --k;
    return std::string(p, k);
}

// Paths of bi_dir_op and its kin: at most 259 bytes, to a NUL byte, trailing blanks cut.
std::string path_arg(int at) { return arg_text(at, 259, 1); }

// ---- paths on disk ----

bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// The path with '/' for '\' and, where a component does not exist as written, the name of an
// entry of its directory that equals it but for case. Components that match nothing stay as
// written (and so do all after them).
std::string disk_path(const std::string& given) {
    std::string p = given;
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || exists(p)) return p;
    std::string done = p[0] == '/' ? "/" : "";
    size_t i = 0;
    while (i < p.size()) {
        while (i < p.size() && p[i] == '/') ++i;
        size_t end = p.find('/', i);
        if (end == std::string::npos) end = p.size();
        if (i == end) break;
        std::string part = p.substr(i, end - i);
        std::string next = done.empty() || done.back() == '/' ? done + part : done + "/" + part;
        if (!exists(next)) {
            bool found = false;
            if (DIR* d = opendir(done.empty() ? "." : done.c_str())) {
                while (dirent* e = readdir(d)) {
                    if (strcasecmp(e->d_name, part.c_str()) == 0) {
                        next = next.substr(0, next.size() - part.size()) + e->d_name;
                        found = true;
                        break;
                    }
                }
                closedir(d);
            }
            if (!found) return next + p.substr(end);
        }
        done = next;
        i = end;
    }
    if (p.back() == '/' && done.back() != '/') done += '/';
    return done;
}

// ---- program level state ----

struct set_variable {
    set_variable* next;
    char* text;  // name=value, the text the environment holds
};

struct level_state {
    prog_ctx* level = nullptr;
    char* search_dir = nullptr;      // the directory search in progress, both null when none
    char* search_pattern = nullptr;
    char** env_copy = nullptr;       // the level's copy of the environment vector
    int free_slots = 0;              // unused entries at its end
    set_variable* variables = nullptr;
};

std::vector<level_state*> levels;

level_state& state() {
    for (level_state* s : levels)
        if (s->level == cur_prog) return *s;
    auto* s = new level_state;
    s->level = cur_prog;
    levels.push_back(s);
    return *s;
}

void forget_search(level_state& s) {
    std::free(s.search_dir);
    std::free(s.search_pattern);
    s.search_dir = s.search_pattern = nullptr;
}

// ---- environment ----

// Names of two variable texts, up to their "=", letters without regard to case: 0 equal, -1
// when a's name ends first, 1 when b's does, else the difference of the first differing
// characters upper-cased. This orders the environment copy.
int env_name_compare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        bool end_a = !*a || *a == '=', end_b = !*b || *b == '=';
        if (end_a && end_b) return 0;
        if (end_a) return -1;
        if (end_b) return 1;
        int ca = std::toupper(static_cast<unsigned char>(*a)), cb = std::toupper(static_cast<unsigned char>(*b));
        if (ca != cb) return ca - cb;
    }
}

// Whether two variable texts name the same variable. Names are told apart by case here, as
// the environment lookups of this platform do; otherwise setting "path" would overwrite PATH.
bool same_name(const char* a, const char* b) {
    for (;; ++a, ++b) {
        bool end_a = !*a || *a == '=', end_b = !*b || *b == '=';
        if (end_a || end_b) return end_a && end_b;
        if (*a != *b) return false;
    }
}

size_t env_count(char** env) {
    size_t n = 0;
    while (env && env[n]) ++n;
    return n;
}

// Puts the text before the first entry whose name does not compare lower; uses a free slot.
void env_insert(level_state& s, char* text) {
    size_t n = env_count(environ), at = 0;
    while (at < n && env_name_compare(environ[at], text) < 0) ++at;
    std::memmove(environ + at + 1, environ + at, (n - at + 1) * sizeof(char*));
    environ[at] = text;
    --s.free_slots;
}

// The program search path may have changed: every table of the level finds again the element
// of the path it comes from.
void refresh_path_indexes() {
    if (!cur_prog) return;
    for (prog_ctx* t = cur_prog->tables; t; t = t->next_table) {
        if (!t->requested[0]) continue;
        char found[260];
        int index = find_on_path(found, t->requested, 0);
        if (index >= 0) t->path_index = static_cast<int16_t>(index);
    }
}

// Sets name=value in the level's copy of the environment; 1, or 0 when memory runs out.
int env_put(const char* name, size_t name_length, const char* value, size_t value_length) {
    level_state& s = state();
    size_t length = name_length + 1 + value_length;
    char* text = static_cast<char*>(std::malloc(length + 1));
    if (!text) return 0;
    std::memcpy(text, name, name_length);
    text[name_length] = '=';
    std::memcpy(text + name_length + 1, value, value_length);
    text[length] = 0;
    set_variable* node = s.variables;
    while (node && !same_name(node->text, text)) node = node->next;
    bool new_node = !node;
    if (new_node) {
        node = static_cast<set_variable*>(std::malloc(sizeof(set_variable)));
        if (!node) {
            std::free(text);
            return 0;
        }
        node->text = nullptr;
        node->next = s.variables;
        s.variables = node;
    }
    auto give_up = [&]() {
        if (new_node) {
            s.variables = node->next;
            std::free(node);
        }
        std::free(text);
        return 0;
    };
    if (environ != s.env_copy || !s.env_copy) {
        size_t n = env_count(environ);
        auto copy = static_cast<char**>(std::malloc((n + 1 + 10) * sizeof(char*)));
        if (!copy) return give_up();
        std::memcpy(copy, environ, n * sizeof(char*));
        copy[n] = nullptr;
        std::free(s.env_copy);
        s.env_copy = environ = copy;
        s.free_slots = 10;
    }
    size_t n = env_count(environ), i = 0;
    while (i < n && !same_name(environ[i], text)) ++i;
    if (i < n) {
        environ[i] = text;
    } else {
        if (s.free_slots <= 0) {
            auto grown = static_cast<char**>(std::realloc(s.env_copy, (n + 1 + 11) * sizeof(char*)));
            if (!grown) return give_up();
            s.env_copy = environ = grown;
            s.free_slots = 11;
        }
        env_insert(s, text);
    }
    std::free(node->text);
    node->text = text;
    return 1;
}

// set_env: the name may not hold "=" nor blanks other than trailing ones.
int set_environment(const char* name, size_t name_length, const char* value, size_t value_length) {
    if (name_length > 510) name_length = 510;
    bool white = false;
    for (size_t i = 0; i < name_length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '=') return 0;
        if (c < '!') white = true;
        else if (white) return 0;
    }
    while (name_length > 0 && static_cast<unsigned char>(name[name_length - 1]) < '!') --name_length;
    if (name_length == 0) return 0;
    size_t room = 511 - (name_length + 1);
    if (value_length > room) value_length = room;
    size_t k = 0;
    while (k < value_length && value[k]) ++k;
    value_length = k;
    while (value_length > 0 && static_cast<unsigned char>(value[value_length - 1]) < '!') --value_length;
    if (!env_put(name, name_length, value, value_length)) return 0;
    if (name_length == 7 && strncasecmp(name, "TVXPATH", 7) == 0) refresh_path_indexes();
    return 1;
}

void bi_get_environment(int, int argc) {
    int at = first_slot(argc);
    std::string name = arg_text(at, 79, 1);
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    // A copy: a later set_env of the variable frees the text the environment holds now.
    put_arena_c_text(at, value);
}

void bi_set_environment(int, int argc) {
    int at = first_slot(argc);
    int r = 0;
    if (argc >= 2 && !fld_is_number(expr_stack.size[at]) && !fld_is_number(expr_stack.size[at + 1]))
        r = set_environment(expr_stack.value[at].text, expr_stack.size[at], expr_stack.value[at + 1].text,
                            expr_stack.size[at + 1]);
    put_number(at, r, FLD_ONE_DIGIT);
}

// ---- working directory ----

// The directory change of cd and cd_without_close_all: the process's (or in remote operation
// the file server's) working directory.
bool change_dir(const std::string& path) {
    if (remote_mode == 1) {
        std::string p = path;
        return srv_call(0, IO_CHDIR, 0, 0, p.data(), 0, nullptr, 0, nullptr, 0) >= 0;
    }
    return chdir(disk_path(path).c_str()) == 0;
}

// Records the level's working directory: in local operation the directory the process is in,
// so that a relative path does not stand for a directory it no longer names.
void record_dir(const std::string& path) {
    char cwd[260];
    if (remote_mode != 1 && getcwd(cwd, sizeof cwd))
        std::snprintf(cur_prog->cwd, sizeof cur_prog->cwd, "%s", cwd);
    else
        std::snprintf(cur_prog->cwd, sizeof cur_prog->cwd, "%s", path.c_str());
    set_cur_dir(cur_prog->cwd);
    if (remote_mode == 1) srv_getcwd();
}

// cd (close-all), cd_without_close_all, local_cd (close-all, local), local_cd_without_close_all.
void bi_cd(int code, int argc) {
    int at = first_slot(argc);
    bool close_all = code == BI_CD || code == BI_LOCAL_CD;
    bool local = code == BI_LOCAL_CD || code == BI_LOCAL_CD_WITHOUT_CLOSE_ALL;
    std::string path = arg_text(at, 259, 32);
    if (close_all && in_transaction()) fatal_error("CD during TRANSACTION (transaction rolled back)");
    if (local && remote_mode == 1) {
        if (close_all) close_all_objects(0);
        bool ok = !path.empty() && chdir(disk_path(path).c_str()) == 0;
        put_number(at, ok ? 1 : 0, FLD_ONE_DIGIT);
        return;
    }
    if (path.empty() || !cur_prog || !change_dir(path)) {
        put_number(at, 0, FLD_ONE_DIGIT);
        return;
    }
    if (close_all) close_all_objects(0);
    std::string saved = cur_prog->cwd;
    record_dir(path);
    const char* cwd = cur_prog->cwd;
    env_put("CWD", 3, cwd, std::strlen(cwd));
    if (data_area_check() != 0) {
        change_dir(saved);
        record_dir(saved);
        put_number(at, 0, FLD_ONE_DIGIT);
        return;
    }
    put_number(at, 1, FLD_ONE_DIGIT);
}

void bi_dir(int, int argc) {
    int at = first_slot(argc);
    const char* cwd = cur_prog ? cur_prog->cwd : "";
    put_text(at, cwd, std::strlen(cwd));
}

void bi_local_dir(int, int argc) {
    int at = first_slot(argc);
    char cwd[260];
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    put_arena_c_text(at, cwd);
}

// ---- directory search ----

void bi_start_dir_search(int, int argc) {
    int at = first_slot(argc);
    level_state& s = state();
    forget_search(s);
    std::string dir = arg_text(at, 199, 0, true);
    std::string pattern = argc >= 2 ? arg_text(at + 1, 99, 0, true) : std::string();
    int r = 0;
    if (dir_search_begin(disk_path(dir).c_str(), pattern.c_str()) == 0) {
        s.search_dir = strdup(dir.c_str());
        s.search_pattern = strdup(pattern.c_str());
        if (s.search_dir && s.search_pattern) {
            r = 1;
        } else {
            forget_search(s);
            dir_search_close();
        }
    }
    put_number(at, r, FLD_ONE_DIGIT);
}

void bi_next_dir_entry(int, int argc) {
    int at = first_slot(argc);
    const char* name = state().search_dir ? dir_search_read() : nullptr;
    // dir_search_read keeps the name in a buffer that the next read overwrites.
    put_arena_c_text(at, name);
}

void bi_finish_dir_search(int, int argc) {
    int at = first_slot(argc);
    level_state& s = state();
    if (s.search_dir) {
        dir_search_close();
        forget_search(s);
    }
    put_u16(at, 1);
}

// ---- directories and files ----

int system_error() { return errno ? errno : -1; }

// mk_dir (112), rm_dir (113): 0 or the system error number; is_a_dir (114): 1 or 0.
void bi_dir_op(int code, int argc) {
    int at = first_slot(argc);
    std::string path = disk_path(path_arg(at));
    int r;
    if (code == BI_IS_A_DIR) {
        struct stat st;
        r = !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
    } else {
        errno = 0;
        int done = code == BI_MK_DIR ? mkdir(path.c_str(), 0777) : rmdir(path.c_str());
        r = done == 0 ? 0 : system_error();
    }
    put_number(at, r, 0x4480);
}

// The second argument (a mode) is not used.
void bi_file_exists(int, int argc) {
    int at = first_slot(argc);
    std::string path = disk_path(path_arg(at));
    struct stat st;
    put_u16(at, !path.empty() && stat(path.c_str(), &st) == 0 ? 1 : 0);
}

void bi_modification_time(int, int argc) {
    int at = first_slot(argc);
    std::string path = disk_path(arg_text(at, 259, 1, true));
    struct stat st;
    double t = !path.empty() && stat(path.c_str(), &st) == 0 ? static_cast<double>(static_cast<uint32_t>(st.st_mtime)) : 0;
    put_number(at, t, FLD_LONG_NUMBER, 'J');
}

// Whether the user has a diary entry for today: the file "diary/<login>/<day>" under the
// install root, day counted from 1 January 1970 in local time, not empty.
void bi_diary(int, int argc) {
    int at = first_slot(argc);
    install_root_once();
    char path[TVX_PATH_MAX + 100];
    std::snprintf(path, sizeof path, "%sdiary/%s/%u", tvx_root(), login_name, time_now_local() / 86400u);
    struct stat st;
    put_u16(at, stat(path, &st) == 0 && st.st_size > 0 ? 1 : 0);
}

// ---- registry ----

void bi_get_registry_value(int, int argc) {
    int at = first_slot(argc);
    std::string path = arg_text(at, 1024, 1);
    char value[1024];
    int stored = reg_get(path.c_str(), value, sizeof value);
    if (stored > 1)
        put_arena_text(at, value, static_cast<size_t>(stored - 1), 'S');
    else
        put_text(at, "", 1, 'S');  // one NUL byte
}

// A number as the value writes nothing.
void bi_set_registry_value(int, int argc) {
    int at = first_slot(argc);
    int r = 0;
    if (argc >= 2 && !fld_is_number(expr_stack.size[at + 1])) {
        std::string value = arg_text(at + 1, 1024, 1);
        std::string path = arg_text(at, 255, 1);
        r = reg_put(path.c_str(), value.c_str()) ? 1 : 0;
    }
    put_u16(at, r);
}

void bi_delete_registry_value(int, int argc) {
    int at = first_slot(argc);
    std::string path = arg_text(at, 255, 1);
    put_u16(at, reg_delete_value(path.c_str()) ? 1 : 0);
}

}  // namespace

void bi_level_release(prog_ctx* level) {
    for (size_t i = 0; i < levels.size(); ++i) {
        level_state* s = levels[i];
        if (s->level != level) continue;
        if (s->search_dir) dir_search_close();
        forget_search(*s);
        // The texts the level set are freed only when no environment vector in use can hold
        // them: its copy is given up for the environment it started with.
        bool in_use = environ == s->env_copy;
        if (in_use && level->env_start) {
            environ = level->env_start;
            in_use = false;
            while (set_variable* v = s->variables) {
                s->variables = v->next;
                std::free(v->text);
                std::free(v);
            }
        }
        if (!in_use) std::free(s->env_copy);
        while (set_variable* v = s->variables) {
            s->variables = v->next;
            std::free(v);
        }
        delete s;
        levels.erase(levels.begin() + static_cast<long>(i));
        return;
    }
}

bi_fn bi_env(int code) {
    switch (code) {
        case BI_CD: case BI_CD_WITHOUT_CLOSE_ALL: case BI_LOCAL_CD: case BI_LOCAL_CD_WITHOUT_CLOSE_ALL:
        return bi_cd;
        case BI_DIARY: return bi_diary;
        case BI_DIR: return bi_dir;
        case BI_FINISH_DIR_SEARCH: return bi_finish_dir_search;
        case BI_GET_ENV: return bi_get_environment;
        case BI_NEXT_DIR_ENTRY: return bi_next_dir_entry;
        case BI_SET_ENV: return bi_set_environment;
        case BI_START_DIR_SEARCH: return bi_start_dir_search;
        case BI_MODIFICATION_TIME: return bi_modification_time;
        case BI_MK_DIR: case BI_RM_DIR: case BI_IS_A_DIR: return bi_dir_op;
        case BI_LOCAL_DIR: return bi_local_dir;
        case BI_GET_REGISTRY_VALUE: return bi_get_registry_value;
        case BI_FILE_EXISTS: return bi_file_exists;
        case BI_SET_REGISTRY_VALUE: return bi_set_registry_value;
        case BI_DELETE_REGISTRY_VALUE: return bi_delete_registry_value;
        default: return nullptr;
    }
}
