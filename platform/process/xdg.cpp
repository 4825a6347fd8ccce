// File-type associations of the desktop: MIME globs and default applications.
#include "platform/process/xdg.h"

#include "platform/process/envp.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fnmatch.h>
#include <fstream>

namespace {

void split_into(const std::string& list, std::vector<std::string>& out) {
    for (size_t pos = 0; pos <= list.size();) {
        size_t end = list.find(':', pos);
        if (end == std::string::npos) end = list.size();
        if (end > pos) out.push_back(list.substr(pos, end - pos));
        pos = end + 1;
    }
}

// The user's directory of a kind, then the system's.
std::vector<std::string> dirs(const char* const* envp, const char* home_var, const char* home_default,
                              const char* list_var, const char* list_default) {
    std::vector<std::string> out;
    const char* home = env_lookup(envp, home_var);
    if (home && *home)
        out.push_back(home);
    else if (const char* h = env_lookup(envp, "HOME"); h && *h)
        out.push_back(std::string(h) + home_default);
    const char* list = env_lookup(envp, list_var);
    split_into(list && *list ? list : list_default, out);
    return out;
}

std::string lower(std::string s) {
    for (auto& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

}  // namespace

const char* env_lookup(const char* const* envp, const char* name) {
    if (!envp) return std::getenv(name);
    size_t n = std::strlen(name);
    for (const char* const* e = envp; *e; ++e)
        if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
    return nullptr;
}

std::string xdg_mime_type_of(const std::string& file_name, const char* const* envp) {
    std::string base = file_name.substr(file_name.find_last_of('/') == std::string::npos ? 0 : file_name.find_last_of('/') + 1);
    int best_weight = -1;
    size_t best_length = 0;
    std::string best;
    for (auto& d : dirs(envp, "XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
        std::ifstream in(d + "/mime/globs2");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
            if (b == std::string::npos) continue;
            int weight = std::atoi(line.substr(0, a).c_str());
            std::string type = line.substr(a + 1, b - a - 1), rest = line.substr(b + 1);
            size_t c = rest.find(':');
            std::string glob = rest.substr(0, c), flags = c == std::string::npos ? "" : rest.substr(c + 1);
            bool case_sensitive = flags.find("cs") != std::string::npos;
            bool match = case_sensitive ? fnmatch(glob.c_str(), base.c_str(), 0) == 0
                                        : fnmatch(lower(glob).c_str(), lower(base).c_str(), 0) == 0;
            if (!match) continue;
            if (weight > best_weight || (weight == best_weight && glob.size() > best_length)) {
                best_weight = weight;
                best_length = glob.size();
                best = type;
            }
        }
        // The first directory that matches wins over later ones.
        if (!best.empty()) break;
    }
    return best;
}

std::string xdg_default_application(const std::string& mime_type, const char* const* envp) {
    if (mime_type.empty()) return "";
    std::string id = helper_first_line({"xdg-mime", "query", "default", mime_type}, envp);
    if (!id.empty()) return id;
    std::vector<std::string> files;
    for (auto& d : dirs(envp, "XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg"))
        files.push_back(d + "/mimeapps.list");
    for (auto& d : dirs(envp, "XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        files.push_back(d + "/applications/mimeapps.list");
    for (auto& f : files) {
        std::ifstream in(f);
        std::string line;
        bool in_group = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] == '[') {
                in_group = line == "[Default Applications]";
                continue;
            }
            if (!in_group || line.compare(0, mime_type.size(), mime_type) != 0 || line.size() <= mime_type.size() ||
                line[mime_type.size()] != '=')
                continue;
            std::string value = line.substr(mime_type.size() + 1);
            // Several ids may be listed: the first one that is installed.
            for (size_t pos = 0; pos < value.size();) {
                size_t end = value.find(';', pos);
                if (end == std::string::npos) end = value.size();
                std::string one = value.substr(pos, end - pos);
                if (!one.empty() && !xdg_desktop_file(one, envp).empty()) return one;
                pos = end + 1;
            }
        }
    }
    return "";
}
