#include "platform/registry/keystore.h"

#include "platform/fd/unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A key's values and subkeys are kept flat: each key by its full path.
struct ks_value {
    std::string name, data;
};
struct ks_key {
    std::string path;  // components joined by '\', original case
    std::vector<ks_value> values;
};
using ks_tree = std::vector<ks_key>;

std::mutex dirs_mu;
std::string dirs[5];
bool dirs_set[5];

std::string lower(const std::string& s) {
    std::string r = s;
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}
bool same(const std::string& a, const std::string& b) { return a.size() == b.size() && lower(a) == lower(b); }

// "a//b\c/" -> "a\b\c"
std::string norm(const std::string& key) {
    std::string r;
    for (char c : key) {
        if (c == '/' || c == '\\') {
            if (!r.empty() && r.back() != '\\') r += '\\';
        } else {
            r += c;
        }
    }
    if (!r.empty() && r.back() == '\\') r.pop_back();
    return r;
}

std::string escape(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '\t': r += "\\t"; break;
        default: r += c;
        }
    }
    return r;
}
std::string unescape(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            r += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
        } else {
            r += s[i];
        }
    }
    return r;
}

std::string tree_file(const std::string& dir) { return dir + "registry"; }

// File format: "K<tab>path" opens a key, "V<tab>name<tab>data" is a value of the last key.
bool load(const std::string& dir, ks_tree& tree) {
    tree.clear();
    FILE* f = std::fopen(tree_file(dir).c_str(), "rb");
    if (!f) return errno == ENOENT;
    std::string line;
    int c;
    auto take = [&](const std::string& l) {
        if (l.size() < 2 || l[1] != '\t') return;
        if (l[0] == 'K') {
            tree.push_back({unescape(l.substr(2)), {}});
        } else if (l[0] == 'V' && !tree.empty()) {
            size_t t = l.find('\t', 2);
            if (t == std::string::npos) return;
            tree.back().values.push_back({unescape(l.substr(2, t - 2)), unescape(l.substr(t + 1))});
        }
    };
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            take(line);
            line.clear();
        } else {
            line += char(c);
        }
    }
    std::fclose(f);
    return true;
}

// The current user's tree is private to the user. Every other tree (the machine's, under the
// install root) is shared: readable by every user of the installation, written by its owner.
bool is_private(ks_root root) { return root == ks_root::current_user; }
mode_t file_mode(ks_root root) { return is_private(root) ? 0600 : 0644; }
mode_t dir_mode(ks_root root) { return is_private(root) ? 0700 : 0755; }

bool make_dirs(const std::string& dir, mode_t mode) {
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            std::string p = dir.substr(0, i);
            if (mkdir(p.c_str(), mode) == 0)
                chmod(p.c_str(), mode);  // whatever the umask took away
            else if (errno != EEXIST)
                return false;
        }
    }
    return true;
}

// Gives a file the tree's mode when this process owns it (a lock file made by an earlier
// version, or a new temporary file).
void set_mode(int fd, mode_t mode) {
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 07777) != mode) fchmod(fd, mode);
}

bool store(const std::string& dir, const ks_tree& tree, mode_t mode) {
    std::string text;
    for (auto& k : tree) {
        text += "K\t" + escape(k.path) + "\n";
        for (auto& v : k.values) text += "V\t" + escape(v.name) + "\t" + escape(v.data) + "\n";
    }
    std::string tmpl = dir + ".registry.XXXXXX";
    unique_fd file(mkstemp(tmpl.data()));
    if (!file) return false;
    int fd = file.get();
    set_mode(fd, mode);
    if (!write_all(fd, text.data(), text.size())) {
        file.reset();
        unlink(tmpl.c_str());
        return false;
    }
    if (fsync(fd) != 0 || file.close() != 0 || rename(tmpl.c_str(), tree_file(dir).c_str()) != 0) {
        unlink(tmpl.c_str());
        return false;
    }
    return true;
}

ks_key* find_key(ks_tree& tree, const std::string& path) {
    for (auto& k : tree)
        if (same(k.path, path)) return &k;
    return nullptr;
}

// Adds the key and every parent that is missing.
ks_key* make_key(ks_tree& tree, const std::string& path) {
    size_t pos = 0;
    while (true) {
        size_t sep = path.find('\\', pos);
        std::string part = path.substr(0, sep);
        if (!find_key(tree, part)) tree.push_back({part, {}});
        if (sep == std::string::npos) break;
        pos = sep + 1;
    }
    return find_key(tree, path);
}

bool has_subkeys(const ks_tree& tree, const std::string& path) {
    std::string prefix = lower(path) + "\\";
    for (auto& k : tree)
        if (lower(k.path).compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// Runs a read-modify-write of one root's tree under the root's lock file.
template <class F>
bool update(ks_root root, F change) {
    std::string dir = ks_root_dir(root);
    if (dir.empty() || !make_dirs(dir.substr(0, dir.size() - 1), dir_mode(root))) return false;
    std::string lock_path = dir + ".registry.lock";
    unique_fd lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, file_mode(root)));
    if (!lock && errno == EACCES) lock.reset(open(lock_path.c_str(), O_RDONLY | O_CLOEXEC));  // flock needs no write
    if (!lock) return false;
    set_mode(lock.get(), file_mode(root));
    int r;
    do {
        r = flock(lock.get(), LOCK_EX);
    } while (r != 0 && errno == EINTR);
    ks_tree tree;
    bool ok = r == 0 && load(dir, tree);
    if (ok) {
        ok = change(tree);
        if (ok) ok = store(dir, tree, file_mode(root));
    }
    return ok;  // the handle's close releases the lock
}

bool read_tree(ks_root root, ks_tree& tree) {
    std::string dir = ks_root_dir(root);
    return !dir.empty() && load(dir, tree);
}

}  // namespace

void ks_set_root_dir(ks_root root, const std::string& dir) {
    std::lock_guard<std::mutex> lock(dirs_mu);
    std::string d = dir;
    if (!d.empty() && d.back() != '/') d += '/';
    dirs[int(root)] = d;
    dirs_set[int(root)] = !d.empty();
}

std::string ks_root_dir(ks_root root) {
    {
        std::lock_guard<std::mutex> lock(dirs_mu);
        if (dirs_set[int(root)]) return dirs[int(root)];
    }
    if (root == ks_root::current_user) {
        const char* x = std::getenv("XDG_CONFIG_HOME");
        if (x && *x) return std::string(x) + (std::string(x).back() == '/' ? "" : "/") + "talvex/";
        const char* h = std::getenv("HOME");
        if (h && *h) return std::string(h) + "/.config/talvex/";
    }
    return "";
}

bool ks_key_exists(ks_root root, const std::string& key) {
    ks_tree tree;
    std::string k = norm(key);
    if (!read_tree(root, tree)) return false;
    return k.empty() ? !ks_root_dir(root).empty() : find_key(tree, k) != nullptr;
}

bool ks_get(ks_root root, const std::string& key, const std::string& name, std::string& value) {
    ks_tree tree;
    if (!read_tree(root, tree)) return false;
    ks_key* k = find_key(tree, norm(key));
    if (!k) return false;
    for (auto& v : k->values)
        if (same(v.name, name)) {
            value = v.data;
            return true;
        }
    return false;
}

bool ks_set(ks_root root, const std::string& key, const std::string& name, const std::string& value) {
    std::string path = norm(key);
    return update(root, [&](ks_tree& tree) {
        ks_key* k = make_key(tree, path);
        for (auto& v : k->values)
            if (same(v.name, name)) {
                v.data = value;
                return true;
            }
        k->values.push_back({name, value});
        return true;
    });
}

bool ks_create_key(ks_root root, const std::string& key) {
    std::string path = norm(key);
    if (path.empty()) return !ks_root_dir(root).empty();
    if (ks_key_exists(root, path)) return true;
    return update(root, [&](ks_tree& tree) { return make_key(tree, path) != nullptr; });
}

bool ks_delete_value(ks_root root, const std::string& key, const std::string& name) {
    std::string path = norm(key);
    return update(root, [&](ks_tree& tree) {
        ks_key* k = find_key(tree, path);
        if (!k) return false;
        for (size_t i = 0; i < k->values.size(); ++i)
            if (same(k->values[i].name, name)) {
                k->values.erase(k->values.begin() + long(i));
                return true;
            }
        return false;
    });
}

bool ks_delete_key(ks_root root, const std::string& key) {
    std::string path = norm(key);
    if (path.empty()) return false;
    return update(root, [&](ks_tree& tree) {
        if (has_subkeys(tree, path)) return false;
        for (size_t i = 0; i < tree.size(); ++i)
            if (same(tree[i].path, path)) {
                tree.erase(tree.begin() + long(i));
                return true;
            }
        return false;
    });
}

std::vector<std::string> ks_value_names(ks_root root, const std::string& key) {
    std::vector<std::string> names;
    ks_tree tree;
    if (!read_tree(root, tree)) return names;
    if (ks_key* k = find_key(tree, norm(key)))
        for (auto& v : k->values) names.push_back(v.name);
    return names;
}

std::vector<std::string> ks_subkey_names(ks_root root, const std::string& key) {
    std::vector<std::string> names;
    ks_tree tree;
    if (!read_tree(root, tree)) return names;
    std::string path = norm(key);
    std::string prefix = path.empty() ? std::string() : lower(path) + "\\";
    for (auto& k : tree) {
        if (k.path.size() <= prefix.size() || lower(k.path).compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = k.path.substr(prefix.size());
        if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
}
