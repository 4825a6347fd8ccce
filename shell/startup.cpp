/*
 * Fills the process environment from the machine's key store, gives the toolkit a private run-time
 * folder, switches the shell's extra parts on, and swaps the attribute colours as the program
 * title changes. A variable the process already has wins over a stored one.
 * app_schemes::load_defaults belongs before the first title_changed, which falls back on the
 * scheme loaded there.
 */
#include "shell/startup.h"

#include "platform/registry/keystore.h"
#include "screen/gui.h"
#include "screen/regpath.h"
#include "shell/browser.h"
#include "shell/menu_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

void env_from_registry() {
    const char* key = "Software\\TALVEX\\Environment";
    reg_key machine;
    reg_split_root("HKEY_LOCAL_MACHINE\\Software", machine);  // finds the machine's tree
    // Names are read into 50 characters and values into 300 bytes: longer ones are cut.
    for (std::string name : ks_value_names(ks_root::local_machine, key)) {
        std::string value;
        if (name.empty() || !ks_get(ks_root::local_machine, key, name, value)) continue;
        if (name.size() > 49) name.resize(49);
        if (value.size() > 299) value.resize(299);
        // The last argument 0 keeps a variable that already exists, even one with an empty value.
        setenv(name.c_str(), value.c_str(), 0);
    }
}

std::string runtime_dir_prepare() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) return set;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/runtime-" + std::to_string(geteuid());
    // An existing folder is no failure; it goes through the same checks as a new one.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    struct stat st;
    // lstat looks at the name itself, so a symbolic link to a folder fails S_ISDIR and is refused.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return std::string();
    if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0) return std::string();
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    return dir;
}

void set_gui_mode() {
    gui_flag_menu_tree = 1;
    gui_flag_backdrop = 1;
}

void app_schemes::load_defaults() {
    defaults.load("");
    defaults.from_current();
    company.from_current();
    default_colours = true;
}

void app_schemes::title_changed(const std::string& title) {
    bool was = default_colours;
    if (!title.empty() && company.load(title)) {
        default_colours = false;
    } else {
        defaults.apply();
        company.from_current();
        default_colours = true;
    }
    if (default_colours != was) gui_colours_reset(1);
}
