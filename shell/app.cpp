#include "shell/app.h"

#include "screen/app.h"
#include "screen/gui/qt_gui.h"
#include "shell/hotkeys.h"
#include "shell/menu_cmds.h"
#include "shell/shell_backend.h"
#include "shell/startup.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>

static bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

bool shell_wants_windows(int argc, char** argv) {
    if (env_set("TVXKEYSCRIPT")) return false;  // the scripted keys have a back end of their own
    for (int i = 1; i < argc && argv[i][0] == '-'; ++i)
        for (const char* p = argv[i] + 1; *p; ++p)
            if (*p == 'b' || *p == 'B') return false;
    return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("QT_QPA_PLATFORM");
}

namespace {
int exit_code = 0;
bool exiting = false;
main_frame* the_frame = nullptr;

// On the way out the main frame closes without asking the program again.
void close_at_exit() {
    if (exiting) return;
    exiting = true;
    if (the_frame) the_frame->hide();
}
}  // namespace

void shell_run(int argc, char** argv, int (*main_routine)(int, char**), void (*abort_routine)(int)) {
    env_from_registry();
    hotkeys_install();
    static app_schemes schemes;
    schemes.load_defaults();
    web_view_prepare();
    static int qt_argc = 1;
    static char* qt_argv[] = {argv[0], nullptr};
    auto* app = new QApplication(qt_argc, qt_argv);
    auto* loop = new qt_loop;
    auto* gui = new shell_backend(&schemes);
    the_frame = &gui->frame();
    gui->frame().on_abort = [abort_routine] {
        if (!exiting && abort_routine) abort_routine(0);
        if (!exiting) {
            exiting = true;
            std::exit(exit_code);
        }
    };
    gui->frame().on_title_changed = [](const std::string& title) { schemes.title_changed(title); };
    menu_cmds_follow_title(gui);
    set_app_loop(loop);
    gui_set_backend(gui);
    QTimer::singleShot(0, [=] {
        std::atexit(close_at_exit);
        exit_code = main_routine(argc, argv);
        std::exit(exit_code);
    });
    app->exec();
    std::exit(exit_code);
}
