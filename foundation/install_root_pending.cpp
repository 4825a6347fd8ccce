// Least body until the real one lands: TALVEX, else two directories above the program file.
#include "foundation/services_pending.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

static std::string root() {
    const char* t = std::getenv("TALVEX");
    std::string r;
    if (t && *t) {
        r = t;
    } else {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        r = n > 0 ? std::string(buf, size_t(n)) : "";
        // Cuts the program name, then its directory: "/opt/talvex/bin/prog" becomes "/opt/talvex".
        for (int i = 0; i < 2; ++i) {
            size_t s = r.find_last_of('/');
            r = s == std::string::npos ? "" : r.substr(0, s);
        }
        // Also keeps r non-empty, which back() below needs.
        if (r.empty()) r = "/talvex";
    }
    if (r.back() != '/') r += '/';
    return r;
}

const char* install_root_dir() {
    // The static string keeps the returned pointer valid until the next call of this function or
    // network_root_dir, which refills it from the current environment.
    static std::string r;
    r = root();
    return r.c_str();
}

const char* network_root_dir() { return install_root_dir(); }
