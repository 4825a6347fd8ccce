// portmaker: adds a local printer port, named on its command line ("portname=" and the name),
// for the viewer's raw printing. Here a port is only a name in the machine's port list (see
// port.h), so the program records it, says once on standard error that nothing else is done
// on this system, and ends; it never waits for anyone. The machine tree is the install root's
// lib/ (TALVEX, else the folder above the program's own).
#include "viewer/portinstaller/port.h"

#include "platform/registry/keystore.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::string install_lib() {
    if (const char* root = std::getenv("TALVEX"); root && *root) return std::string(root) + "/lib";
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string path(self, static_cast<size_t>(n));
    path.erase(path.find_last_of('/'));  // Util
    size_t up = path.find_last_of('/');
    return (up == std::string::npos ? std::string(".") : path.substr(0, up)) + "/lib";
}
}  // namespace

int main(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) line += (i ? " " : "") + std::string(argv[i]);
    const std::string name = port_name_of(line);
    if (argc < 2 || name.empty()) return 0;
    ks_set_root_dir(ks_root::local_machine, install_lib());
    if (add_local_port(name) == 1)
        std::fprintf(stderr, "portmaker: this system has no printer ports to install; the local port \"%s\" is "
                             "recorded in the port list only.\n", name.c_str());
    return 0;
}
