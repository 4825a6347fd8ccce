// tvxrun: runs a compiled 4GL program; with a display, in the main frame of the shell.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/exit.h"
#include "engine/start.h"
#include "engine/tvxrun/hooks.h"

namespace {

// A batch run (option -b, alone or among other letters of an option) never shows windows.
bool batch_run(int argc, char** argv) {
    for (int i = 1; i < argc && argv[i][0] == '-'; ++i)
        for (const char* p = argv[i] + 1; *p; ++p)
            if (*p == 'b' || *p == 'B') return true;
    return false;
}

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A run that is not a batch run shows windows when there is a display to open them on (DISPLAY
// or WAYLAND_DISPLAY, or a platform chosen with QT_QPA_PLATFORM), unless scripted keys drive it:
// they have a back end of their own.
bool wants_windows() {
    if (env_set("TVXKEYSCRIPT")) return false;
    return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("QT_QPA_PLATFORM");
}

// The window back end beside the program: lib/libtvxwindows.so of the tree whose bin/ holds it.
void* load_windows() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return nullptr;
    std::string path(self, size_t(n));
    path.erase(path.rfind('/') + 1);
    path += "../lib/libtvxwindows.so";
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

int main(int argc, char** argv) {
    start_engine_program();
    // The toolkit and its many libraries are loaded only for a run that may show windows.
    if (!batch_run(argc, argv)) {
        void* windows = load_windows();
        auto run = windows ? reinterpret_cast<void (*)(int, char**, int (*)(int, char**), void (*)(int))>(
                                 dlsym(windows, "tvxrun_run_windows"))
                           : nullptr;
        auto keys = windows ? reinterpret_cast<void (*)()>(dlsym(windows, "tvxrun_install_hotkeys")) : nullptr;
        if (!run || !keys) {
            std::fprintf(stderr, "tvxrun: cannot load the window back end: %s\n", dlerror());
            return 1;
        }
        // The program keys of the shell serve every run that takes keys, with windows or without.
        keys();
        if (wants_windows()) run(argc, argv, engine_main, gui_abort);
    }
    return engine_main(argc, argv);
}
