/*
 * Works out the install root and the network root and keeps them, with their bin and lib
 * directories, in static buffers that the getters return. install_root takes the root from TALVEX
 * or the program's path, then lets NETTALVEX replace the network pair if it passes the checks.
 * Until it has run, and after install_root_reset, the getters return empty strings.
 */
#include "foundation/install.h"

#include "foundation/message_box.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

static char root_dir[TVX_PATH_MAX];
static char bin_dir[TVX_PATH_MAX];
static char lib_dir[TVX_PATH_MAX];
static char net_root[TVX_PATH_MAX];
static char net_lib_dir[TVX_PATH_MAX];

const char* tvx_root() { return root_dir; }
const char* tvx_bin_dir() { return bin_dir; }
const char* tvx_lib_dir() { return lib_dir; }
const char* tvx_net_root() { return net_root; }
const char* tvx_net_lib_dir() { return net_lib_dir; }

static bool resolved = false;
static bool net_in_force = false;
static std::string recorded_program;

static bool is_sep(char c) { return c == '/' || c == '\\'; }

static void copy_path(char* dst, const std::string& src) {
    // strncpy writes no NUL when it cuts a long path, so the last byte is set by hand.
    std::strncpy(dst, src.c_str(), TVX_PATH_MAX - 1);
    dst[TVX_PATH_MAX - 1] = '\0';
}

static std::string with_sep(std::string s) {
    if (s.empty() || !is_sep(s.back())) s += '/';
    return s;
}

void set_program_path(const char* path) { recorded_program = path ? path : ""; }

const char* program_path() {
    if (recorded_program.empty()) {
        char buf[4096];
        // readlink does not end the text with a NUL, hence the explicit length in assign.
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) recorded_program.assign(buf, static_cast<size_t>(n));
    }
    return recorded_program.c_str();
}

void root_from_program_path(const char* path, char* root, int size) {
    std::string p(path ? path : "");
    // 259 characters leave space for the added separator and the NUL.
    if (p.size() > TVX_PATH_MAX - 2) p.resize(TVX_PATH_MAX - 2);
    // The last separator with something before it ends the bin directory; the one before that
    // ends the root.
    size_t last = std::string::npos, before = std::string::npos;
    // Index 0 is never tested. "/opt/talvex/bin/prog" has its separators at 15 and 11, which gives
    // "/opt/talvex/"; "/bin/prog" finds only the one at 4 and falls back to "/talvex/".
    for (size_t i = p.size(); i-- > 1;)
        if (is_sep(p[i])) {
            if (last == std::string::npos) {
                last = i;
            } else {
                before = i;
                break;
            }
        }
    std::string r = before == std::string::npos ? std::string("/talvex") : p.substr(0, before);
    r = with_sep(r);
    std::strncpy(root, r.c_str(), static_cast<size_t>(size - 1));
    root[size - 1] = '\0';
}

bool is_network_dir(const char* path) {
    if (is_sep(path[0]) && is_sep(path[1])) return true;
    struct statfs fs;
    if (statfs(path, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
        return true;
    default:
        return false;
    }
}

bool net_root_in_force() { return net_in_force; }

void install_root() {
    const char* env = std::getenv("TALVEX");
    if (env && *env) {
        copy_path(root_dir, with_sep(env));
    } else {
        root_from_program_path(program_path(), root_dir, TVX_PATH_MAX);
    }
    std::string root = root_dir;
    copy_path(bin_dir, root + "bin/");
    copy_path(lib_dir, root + "lib/");
    // The network paths start as the install root's, so the early returns below leave usable
    // values.
    copy_path(net_root, root);
    copy_path(net_lib_dir, lib_dir);
    net_in_force = false;
    resolved = true;

    const char* net = std::getenv("NETTALVEX");
    if (!net || !*net) return;
    std::string dir = net;
    if (access(dir.c_str(), F_OK) != 0) {
        // Emptied so that a later install_root, or a child process that inherits the environment,
        // sees no network root. A missing directory is dropped without a warning.
        setenv("NETTALVEX", "", 1);
        return;
    }
    if (!is_network_dir(dir.c_str())) {
        message_box("TALVEX",
                    "The NETTALVEX environment does not point to a\nnetwork directory.  This setting will be ignored!",
                    BOX_WARNING);
        setenv("NETTALVEX", "", 1);
        return;
    }
    dir = with_sep(dir);
    copy_path(net_root, dir);
    copy_path(net_lib_dir, dir + "lib/");
    net_in_force = true;
}

void install_root_once() {
    if (!resolved) install_root();
}

// The program path that set_program_path or program_path recorded is kept.
void install_root_reset() {
    resolved = false;
    net_in_force = false;
    for (char* p : {root_dir, bin_dir, lib_dir, net_root, net_lib_dir}) p[0] = '\0';
}
