/*
 * Turns portable path text into usable names and keeps the directory that relative names are
 * completed with. Expansion substitutes the $ variables, puts current_dir in front of a relative
 * result and then resolves the dot parts in the output buffer. The set_cur_dir functions fill
 * current_dir, so one of them has to run before expansion can complete a relative name. The file
 * server's directory report is held apart from current_dir.
 */
#include "foundation/paths.h"

#include "foundation/install.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

char current_dir[261];
bool srv_remote_mode = false;
int16_t srv_dir_value = 0;
static char dir_text[61];
int (*srv_getcwd_hook)(int16_t*, char*, int) = nullptr;

static bool is_sep(char c) { return c == '/' || c == '\\'; }

// The value that $TALVEX stands for: the network root (without trailing separators) when one
// is in force, else the environment variable.
static std::string talvex_value() {
    if (net_root_in_force()) {
        std::string r = tvx_net_root();
        while (!r.empty() && is_sep(r.back())) r.pop_back();
        return r;
    }
    const char* v = std::getenv("TALVEX");
    return v ? v : "";
}

static std::string var_value(const std::string& name) {
    if (name == "TALVEX") return talvex_value();
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

void expand_path_vars(const char* path, char* out, size_t size) {
    if (size == 0) return;
    std::string r;
    for (size_t i = 0; path[i];) {
        if (path[i] != '$') {
            r += path[i++];
            continue;
        }
        bool at_start = i == 0;
        char open = path[i + 1];
        if (open == '$') {
            r += '$';
            i += 2;
            continue;
        }
        std::string name;
        if (open == '(' || open == '{') {
            char close = open == '(' ? ')' : '}';
            size_t j = i + 2;
            while (path[j] && path[j] != close) name += path[j++];
            // Without a closing bracket the name runs to the end of the text, and i stops on the
            // terminator.
            i = path[j] ? j + 1 : j;
            r += var_value(name);
            continue;
        }
        // A bare name ends only at a separator, so $A.txt looks up a variable called A.txt;
        // brackets are needed to end it sooner.
        size_t j = i + 1;
        while (path[j] && !is_sep(path[j])) name += path[j++];
        i = j;
        std::string v = var_value(name);
        // An empty variable that begins the path stands for the current directory: with
        // current_dir /home/u, $X/a gives /home/u/a. Elsewhere it simply vanishes.
        if (v.empty() && at_start) v = current_dir[0] ? current_dir : ".";
        r += v;
    }
    while (!r.empty() && static_cast<unsigned char>(r.back()) <= ' ') r.pop_back();
    if (current_dir[0] && !(r.size() && is_sep(r[0]))) {
        size_t sep = r.find_first_of("/\\");
        size_t colon = r.find(':');
        // A colon ahead of any separator, as in C:x, marks a name that is neither completed nor
        // normalised.
        if (colon != std::string::npos && colon < sep) {
            std::strncpy(out, r.c_str(), size - 1);
            out[size - 1] = '\0';
            return;
        }
        r = std::string(current_dir) + "/" + r;
        if (r.size() > 260) r.resize(260);
    }
    std::strncpy(out, r.c_str(), size - 1);
    out[size - 1] = '\0';
    path_normalise(out);
}

void path_normalise(char* path) {
    char* o = path;  // write position
    const char* p = path;
    while (*p) {
        // At the start of a component.
        if (p[0] == '.' && (is_sep(p[1]) || !p[1])) {
            p += p[1] ? 2 : 1;
            continue;
        }
        if (p[0] == '.' && p[1] == '.' && (is_sep(p[2]) || !p[2])) {
            p += p[2] ? 3 : 2;
            // Remove the component written before, keeping the separator in front of it.
            if (o > path && is_sep(o[-1]) && o - 1 > path && !is_sep(o[-2])) {
                // For /a/b/ followed by .. the write position backs up over b/ and leaves /a/.
                char* q = o - 1;
                while (q > path && !is_sep(q[-1])) --q;
                o = q;
            } else if (o > path && !is_sep(o[-1])) {
                char* q = o;
                while (q > path && !is_sep(q[-1])) --q;
                o = q;
            } else if (o > path && is_sep(path[0]) && o == path + 1) {
                o = path;  // nothing left to remove: drop the leading separator
            }
            continue;
        }
        // Copy the component and its separator.
        while (*p && !is_sep(*p)) *o++ = *p++;
        if (*p) {
            *o++ = '/';
            ++p;
        }
    }
    *o = '\0';
}

void path_to_dos(char* path) {
    for (; *path; ++path)
        if (*path == '/') *path = '\\';
}

const char* path_last_part(const char* path) {
    const char* last = path;
    for (const char* p = path; *p; ++p)
        if (is_sep(*p)) last = p + 1;
    return last;
}

void path_strip_ext(char* path) {
    char* dot = nullptr;
    for (char* p = path; *p; ++p) {
        // A dot in a directory name is forgotten at the next separator, so a.b/c is not cut.
        if (is_sep(*p)) dot = nullptr;
        if (*p == '.') dot = p;
    }
    if (dot) *dot = '\0';
}

void path_set_ext(char* path, const char* ext, size_t size) {
    path_strip_ext(path);
    // Strictly less keeps a byte for the terminator; when the extension does not fit, the path
    // stays without one.
    if (std::strlen(path) + std::strlen(ext) < size) std::strcat(path, ext);
}

void set_cur_dir(const char* path) {
    if (!path || !*path) {
        current_dir[0] = '\0';
        return;
    }
    if (is_sep(path[0]) || srv_remote_mode) {
        std::strncpy(current_dir, path, sizeof current_dir - 1);
        current_dir[sizeof current_dir - 1] = '\0';
        return;
    }
    if (!getcwd(current_dir, sizeof current_dir)) current_dir[0] = '\0';
}

void set_cur_dir_to_cwd() {
    // Read into a local buffer so that a failure leaves current_dir alone.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) set_cur_dir(cwd);
}

void srv_getcwd() {
    // Reset first, so that local mode or a missing hook reads as 0 and an empty text.
    srv_dir_value = 0;
    dir_text[0] = '\0';
    if (srv_remote_mode && srv_getcwd_hook) srv_getcwd_hook(&srv_dir_value, dir_text, sizeof dir_text);
}

const char* srv_dir_text() { return dir_text; }

std::vector<std::string> dir_list_entries(const std::string& list) {
    std::vector<std::string> entries;
    size_t pos = 0;
    // The round at pos == size yields the empty entry after a trailing separator, and the single
    // empty entry of an empty list.
    while (pos <= list.size()) {
        size_t end = list.find_first_of(";:", pos);
        if (end == std::string::npos) end = list.size();
        entries.push_back(list.substr(pos, end - pos));
        pos = end + 1;
    }
    return entries;
}
