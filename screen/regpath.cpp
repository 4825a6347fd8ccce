/*
 * Splits a path text into a key-store root, a key path and a value name, then reads, writes or
 * deletes what it names. The functions that take a full path start with reg_split_root, which also
 * gives the machine and classes trees their directories before the store is used. Reading and
 * writing then recurse, moving one component at a time from the rest into the reg_key; reading
 * enters only keys that exist, while writing creates them. Deleting cuts at the last separator
 * instead.
 */
#include "screen/regpath.h"

#include "foundation/install.h"

#include <cstring>

static bool is_sep(char c) { return c == '/' || c == '\\'; }

// The machine tree lives under the install root's lib directory unless one was set.
static void machine_tree() {
    // An empty directory means none was set, so one chosen earlier is kept.
    if (ks_root_dir(ks_root::local_machine).empty()) {
        install_root_once();
        ks_set_root_dir(ks_root::local_machine, tvx_lib_dir());
    }
}

// The classes tree (the table of document types and the commands that open them) is the
// installation's, beside the machine tree: lib/classes/ of the install root unless one was set.
static void classes_tree() {
    if (ks_root_dir(ks_root::classes_root).empty()) {
        install_root_once();
        ks_set_root_dir(ks_root::classes_root, std::string(tvx_lib_dir()) + "classes/");
    }
}

const char* reg_split_root(const char* path, reg_key& key) {
    if (!path) return nullptr;
    while (is_sep(*path)) ++path;
    size_t n = 0;
    while (path[n] && !is_sep(path[n])) ++n;
    if (n > 58) return nullptr;
    std::string name(path, n);
    // Upper-casing ASCII letters by hand matches root names in either case, whatever the locale.
    for (auto& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    static const struct {
        const char* name;
        ks_root root;
    } roots[] = {{"HKEY_CLASSES_ROOT", ks_root::classes_root}, {"HKEY_CURRENT_CONFIG", ks_root::current_config},
                 {"HKEY_CURRENT_USER", ks_root::current_user}, {"HKEY_LOCAL_MACHINE", ks_root::local_machine},
                 {"HKEY_USERS", ks_root::users}};
    for (auto& r : roots)
        if (name == r.name) {
            key.root = r.root;
            key.path.clear();
            if (r.root == ks_root::local_machine) machine_tree();
            if (r.root == ks_root::classes_root) classes_tree();
            const char* rest = path + n;
            while (is_sep(*rest)) ++rest;
            // Points into the caller's path, which has to outlive it.
            return rest;
        }
    return nullptr;
}

// First component of `rest` (at most 255 characters) and what follows its separators.
static bool first_component(const char* rest, std::string& part, const char*& after, bool& more) {
    size_t n = 0;
    while (rest[n] && !is_sep(rest[n])) ++n;
    if (n > 255) return false;
    part.assign(rest, n);
    // Also true for a trailing separator: "a/" gives more with an empty after, which tells it
    // apart from "a".
    more = rest[n] != 0;
    after = rest + n;
    while (is_sep(*after)) ++after;
    return true;
}

static std::string child(const reg_key& key, const std::string& part) {
    return key.path.empty() ? part : key.path + "\\" + part;
}

int reg_query_value(const reg_key& key, const char* rest, char* buffer, size_t length) {
    std::string part;
    const char* after;
    bool more;
    if (!first_component(rest, part, after, more)) return 0;
    // A subkey wins over a value of the same name. If the last component is a key, the recursion
    // arrives with an empty rest and reads that key's default value.
    if (!part.empty() && ks_key_exists(key.root, child(key, part))) {
        reg_key sub{key.root, child(key, part)};
        return reg_query_value(sub, after, buffer, length);
    }
    // Components left over mean a key is missing; a mere trailing separator is let through.
    if (more && *after) return 0;
    std::string value;
    if (!ks_get(key.root, key.path, part, value) || length == 0) return 0;
    if (value.size() > 1022) value.resize(1022);  // the 1023-byte data buffer
    // Cuts to fit: "hello" into 4 bytes stores "hel" and returns 4. An existing empty value
    // returns 1, which differs from not found.
    size_t n = value.size() < length - 1 ? value.size() : length - 1;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return int(n + 1);
}

int reg_get(const char* path, char* buffer, size_t length) {
    reg_key key;
    const char* rest = reg_split_root(path, key);
    return rest ? reg_query_value(key, rest, buffer, length) : 0;
}

int reg_set_value(const reg_key& key, const char* rest, const char* text) {
    std::string part;
    const char* after;
    bool more;
    if (!first_component(rest, part, after, more)) return 0;
    // A following separator makes the component a key: "A/B" sets value B in A, "A/B/" sets the
    // default value of B. Keys made before a later failure stay.
    if (!part.empty() && more) {
        reg_key sub{key.root, child(key, part)};
        if (!ks_create_key(key.root, sub.path)) return 0;
        return reg_set_value(sub, after, text);
    }
    return ks_set(key.root, key.path, part, text ? text : "") ? 1 : 0;
}

int reg_put(const char* path, const char* text) {
    reg_key key;
    const char* rest = reg_split_root(path, key);
    return rest ? reg_set_value(key, rest, text) : 0;
}

int reg_delete_value(const char* path) {
    reg_key key;
    const char* rest = reg_split_root(path, key);
    if (!rest) return 0;
    std::string p(rest, strnlen(rest, 255));
    for (auto& c : p)
        if (c == '/') c = '\\';
    size_t last = p.find_last_of('\\');
    if (last == std::string::npos) return 0;
    std::string keypath = p.substr(0, last), name = p.substr(last + 1);
    if (!ks_key_exists(key.root, keypath)) return 0;
    if (ks_delete_value(key.root, keypath, name)) return 1;
    // With an empty name only the default value can be deleted, not the key.
    if (!name.empty() && ks_delete_key(key.root, keypath + "\\" + name)) return 1;
    return 0;
}
