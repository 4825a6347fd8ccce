#include "screen/manual.h"

#include "foundation/process.h"
#include "foundation/install.h"
#include "screen/gui.h"
#include "screen/regpath.h"

#include <string>
#include <sys/stat.h>

// Read on first use.
static std::string dir;
static bool found = false;

void help_forget_manuals_dir() {
    dir.clear();
    found = false;
}

static std::string manuals_dir() {
    if (!found) {
        char buf[261];
        if (reg_get("/HKEY_LOCAL_MACHINE/Software/TALVEX/User Manuals/INSTALL_DIR", buf, sizeof buf) > 1) {
            dir = buf;
        }
        else {
            install_root_once();
            dir = std::string(tvx_root()) + "lmr/help";
        }
        found = true;
    }
    return dir;
}

static bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// Manuals and help files open with the desktop's viewer, whatever the context number.
static void open_file(const std::string& path) {
    const char* args[] = {path.c_str(), nullptr};
    run_program(path.c_str(), args, nullptr);
}

void help_open_manual(const char* name, int) {
    std::string n = name && *name ? name : "talvex.chm";
    std::string path;
    if (n[0] == '/' || n[0] == '\\' || (n.size() > 1 && n[1] == ':'))
        path = n.substr(0, 260);
    else
        path = manuals_dir() + "/" + n;
    for (auto& c : path)
        if (c == '\\') c = '/';
    size_t slash = path.find_last_of('/');
    if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) path += ".chm";
    if (exists(path)) {
        open_file(path);
        return;
    }
    std::string fallback = manuals_dir() + "/talvex.chm";
    if (exists(fallback)) {
        open_file(fallback);
        return;
    }
    scr_system_box("TALVEX",
                   "The TALVEX User Manuals have not been installed.\n"
                   "To install these manuals please contact your System Administrator.");
}
