// The storage clause file: sections per object and kind, defaults, shared parts and
// redirections with "use = name".
#include "files/storage_clause.h"
#include "files/desc.h"
#include "files/desc_base.h"
#include "foundation/install.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class kind { data, index_n, index_any, self };

struct entry {
    std::string name, clause;
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

void append(std::string& clause, const std::string& text) {
    if (!clause.empty()) clause += ' ';
    clause += text;
}

// The sections of the file that a lookup for (obj, k, n) keeps, first of each name.
std::vector<entry> read_sections(const char* file, const std::string& obj, kind k, int n,
                                 const std::string& target) {
    std::vector<entry> kept;
    kept.reserve(100);
    std::FILE* f = std::fopen(file, "r");
    if (!f) return kept;
    std::vector<std::string> names = {"default", "all", "all.data", "all.index", obj};
    if (k == kind::data) {
        names.push_back("default.data");
        names.push_back(obj + ".data");
    } else if (k == kind::index_n || k == kind::index_any) {
        for (int i = 1; k == kind::index_n && i <= n; ++i) names.push_back(obj + ".index" + std::to_string(i));
        names.push_back("default.index");
        names.push_back(obj + ".index");
    }
    auto wanted = [&](const std::string& name) {
        for (auto& w : names)
            if (w == name) return true;
        return false;
    };
    entry* current = nullptr;
    char buf[502];
    while (std::fgets(buf, sizeof buf, f)) {
        std::string line = buf;
        if (!line.empty() && line.back() != '\n' && !std::feof(f)) {
            // longer than a line may be: skip the rest of it
            int ch;
            while ((ch = std::fgetc(f)) != EOF && ch != '\n') {}
        }
        line = trim(lower(line));
        size_t at = line.find_first_of("[\"#u");
        if (at == std::string::npos) continue;
        char lead = line[at];
        if (lead == '#') continue;
        if (lead == '[') {
            size_t close = line.find(']', at);
            std::string name;
            for (size_t i = at + 1; i < line.size() && i != close; ++i)
                if (line[i] != ' ' && line[i] != '\t') name += line[i];
            if (current && current->name == target && !current->clause.empty()) break;
            current = nullptr;
            if (wanted(name)) {
                bool have = false;
                for (auto& e : kept) have = have || e.name == name;
                if (!have) {
                    kept.push_back({name, ""});
                    current = &kept.back();
                }
            }
        } else if (lead == '"') {
            size_t close = line.find('"', at + 1);
            std::string text = line.substr(at + 1, close == std::string::npos ? std::string::npos
                                                                             : close - at - 1);
            if (current) append(current->clause, text);
        } else {  // "use = name"
            if (line.compare(at, 3, "use") != 0) continue;
            size_t eq = line.find('=', at + 3);
            if (eq == std::string::npos || line.find('=', eq + 1) != std::string::npos) continue;
            if (!trim(line.substr(at + 3, eq - at - 3)).empty()) continue;
            std::string name = trim(line.substr(eq + 1));
            if (current && !name.empty()) append(current->clause, "use=" + name);
        }
    }
    std::fclose(f);
    return kept;
}

const entry* find(const std::vector<entry>& kept, const std::string& name) {
    for (auto& e : kept)
        if (e.name == name) return &e;
    return nullptr;
}

bool lookup(const char* file, std::string obj, kind k, int n, std::string& out, int depth);

// Follows "use=name[.suffix]"; false when it leads to no clause.
bool follow(const char* file, const std::string& clause, std::string& out, int depth) {
    if (depth > 16) return false;
    std::string target = clause.substr(4);
    size_t sp = target.find(' ');
    if (sp != std::string::npos) target = target.substr(0, sp);
    size_t dot = target.find('.');
    std::string name = target.substr(0, dot), suffix = dot == std::string::npos ? "" : target.substr(dot + 1);
    if (suffix.empty()) return lookup(file, name, kind::self, 0, out, depth + 1);
    if (suffix == "index") return lookup(file, name, kind::index_any, 0, out, depth + 1);
    if (suffix.compare(0, 5, "index") == 0 && suffix.size() > 5) {
        int m = 0;
        for (size_t i = 5; i < suffix.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(suffix[i]))) return false;
            m = m * 10 + (suffix[i] - '0');
        }
        if (m >= 1) return lookup(file, name, kind::index_n, m, out, depth + 1);
    }
    return false;
}

bool redirection(const std::string& clause) { return clause.compare(0, 4, "use=") == 0; }

bool compose(const std::vector<entry>& kept, const entry& e, kind k, std::string& out) {
    out = e.clause;
    const entry* shared = nullptr;
    if (k == kind::data) shared = find(kept, "all.data");
    else if (k != kind::self) shared = find(kept, "all.index");
    if (!(shared && shared != &e && !shared->clause.empty())) shared = find(kept, "all");
    if (shared && shared != &e && !shared->clause.empty()) append(out, shared->clause);
    return !out.empty();
}

bool lookup(const char* file, std::string obj, kind k, int n, std::string& out, int depth) {
    std::string target = k == kind::data      ? obj + ".data"
                         : k == kind::index_n ? obj + ".index" + std::to_string(n)
                                              : "";
    auto kept = read_sections(file, obj, k, n, target);
    std::vector<std::string> order;
    if (k == kind::data) order = {obj + ".data", obj, "default.data", "default"};
    else if (k == kind::self) order = {obj, "default"};
    else {
        for (int i = k == kind::index_n ? n : 0; i >= 1; --i) order.push_back(obj + ".index" + std::to_string(i));
        for (auto s : {obj + ".index", obj, std::string("default.index"), std::string("default")})
            order.push_back(s);
    }
    for (auto& name : order) {
        const entry* e = find(kept, name);
        if (!e || e->clause.empty()) continue;
        if (redirection(e->clause)) {
            if (follow(file, e->clause, out, depth)) return true;
            continue;
        }
        return compose(kept, *e, k, out);
    }
    const entry* fallback = nullptr;
    if (k == kind::data) fallback = find(kept, "all.data");
    else if (k != kind::self) fallback = find(kept, "all.index");
    if (!fallback || fallback->clause.empty()) fallback = find(kept, "all");
    if (!fallback || fallback->clause.empty()) return false;
    out = fallback->clause;
    return true;
}

std::string result;

}  // namespace

const char* storage_file_of(const char* path) {
    static std::string out;
    out.clear();
    std::string p = path ? path : "";
    size_t name = p.find_last_of("/\\");
    int seps = 0;
    for (size_t i = 0; name != std::string::npos && i < name; ++i)
        if (p[i] == '/' || p[i] == '\\') ++seps;
    if (name == std::string::npos || (seps < 1 && p.find(':') == std::string::npos)) return "";
    std::string dir = p.substr(0, name);
    size_t d = dir.find_last_of("/\\:");
    dir = d == std::string::npos ? dir : dir.substr(d + 1);
    if (dir.empty()) return "";
    install_root_once();
    out = std::string(net_root_in_force() ? tvx_net_lib_dir() : tvx_lib_dir()) + "storage_" + dir + ".ini";
    return out.c_str();
}

const char* storage_clause_read(const char* file, const char* object, int index) {
    if (index < 0 || !file || !*file) return nullptr;
    result.clear();
    std::string obj = lower(object ? object : "");
    bool found = lookup(file, obj, index == 0 ? kind::data : kind::index_n, index, result, 0);
    return found && !result.empty() ? result.c_str() : nullptr;
}

const char* storage_clause_for(const unsigned char* desc, const char* path, int index) {
    std::string file = storage_file_of(path);
    uint32_t n = desc ? get_be24(desc + OBJ_NAME) : 0;
    const char* obj = table_text(n);
    return storage_clause_read(file.c_str(), obj, index);
}
