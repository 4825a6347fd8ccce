/*
 * Decides whether a program's main routine runs directly or inside a Qt application, and sets the
 * latter up. shell_start reads the key script first; a script, or the lack of a display, leads to
 * a direct call whose result is returned. shell_run fills in the dialog hooks and reads the
 * registry settings, builds the application, the back end and the frame's handlers, then calls the
 * main routine from a timer event and leaves through std::exit. The timer, the abort handler and
 * the exit handler share exit_code and exiting.
 */
#include "shell/app.h"

#include "screen/app.h"
#include "screen/key_script.h"
#include "screen/gui/filter_dialog.h"
#include "screen/gui/grid_views.h"
#include "screen/gui/images.h"
#include "screen/gui/qt_gui.h"
#include "shell/calculator.h"
#include "shell/colour_dialog.h"
#include "shell/env_dialog.h"
#include "shell/font_dialog.h"
#include "shell/hotkeys.h"
#include "shell/menu_cmds.h"
#include "shell/shell_backend.h"
#include "screen/user_settings.h"
#include "shell/macros.h"
#include "shell/startup.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Stays 0 until the main routine returns, so an abort while it runs ends the process with 0.
int exit_code = 0;
bool exiting = false;
main_frame* the_frame = nullptr;

// On the way out the main frame closes without asking the program again.
void close_at_exit() {
    // The abort handler sets the flag before it calls std::exit, so on that path nothing is left
    // to do here. On other exits the flag is set first, which keeps on_abort from acting when the
    // frame closes.
    if (exiting) return;
    exiting = true;
    if (the_frame) the_frame->hide();
}
}  // namespace

// The dialogs of the Settings menu and the calculator, for the menu commands.
static void install_settings_dialogs() {
    shell_dialogs.colour_dialog = [](int mode) -> int {
        colour_dialog d(mode, std::string());
        if (d.exec() == QDialog::Accepted) return 1;
        return d.applied() ? 1102 : 2;
    };
    shell_dialogs.font_dialog = [](int fixed) { run_font_settings(fixed != 0); };
    shell_dialogs.environment_dialog = [] { env_dialog().exec(); };
    shell_dialogs.general_dialog = [] { general_dialog().exec(); };
    shell_dialogs.macro_dialog = [] { macro_dialog().exec(); };
    shell_dialogs.calculator_dialog = [] { calc_dialog().exec(); };
}

// The saved views of the View menu, and the filter and highlighting dialogs of grid columns
// (whose commands mark the view changed) with the settings dialogs' colour picker and swatches.
static void install_view_dialogs() {
    // The hooks take the window as void* and the casts are unchecked: a caller must pass a pointer
    // to a term_window.
    shell_dialogs.view_reset = [](void* t) { term_view_reset(static_cast<term_window*>(t)); };
    shell_dialogs.view_save = [](void* t) { term_view_save(static_cast<term_window*>(t)); };
    shell_dialogs.view_default = [](void* t) { term_view_default(static_cast<term_window*>(t)); };
    shell_dialogs.view_set_initial = [](void* t) { term_view_set_initial(static_cast<term_window*>(t)); };
    shell_dialogs.view_delete = [](void* t) { term_view_delete(static_cast<term_window*>(t)); };
    shell_dialogs.view_load = [](void* t, int number) { term_view_load(static_cast<term_window*>(t), number); };
    grid_set_dialogs({run_filter_dialog, run_highlight_dialog, term_view_changed});
    filter_colour_picker = [](QWidget* owner, uint32_t& colour) { return colour_picker(owner, colour); };
    filter_swatch_painter = draw_colour_swatch;
}

void shell_run(int argc, char** argv, int (*main_routine)(int, char**), void (*abort_routine)(int)) {
    env_from_registry();
    hotkeys_install();
    install_settings_dialogs();
    install_view_dialogs();
    settings_from_registry();
    set_gui_mode();
    // Static because the back end is given its address and the title handler uses it without
    // capturing it.
    static app_schemes schemes;
    schemes.load_defaults();
    web_view_prepare();
    runtime_dir_prepare();
    // QApplication keeps references to both, so they must outlive it. It gets the program name
    // alone, which keeps Qt from taking options out of the program's own arguments.
    static int qt_argc = 1;
    static char* qt_argv[] = {argv[0], nullptr};
    auto* app = new QApplication(qt_argc, qt_argv);
    QApplication::setWindowIcon(app_icon());
    auto* loop = new qt_loop;
    auto* gui = new shell_backend(&schemes);
    the_frame = &gui->frame();
    gui->frame().on_abort = [abort_routine] {
        // abort_routine may end the process itself; when it returns, the block below does so with
        // exit_code.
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
    macros_install();
    QTimer::singleShot(0, [=] {
        gui->size_tree_pane();
        // Registered after schemes was built, so at exit it runs before schemes is destroyed.
        std::atexit(close_at_exit);
        exit_code = main_routine(argc, argv);
        std::exit(exit_code);
    });
    // The timer's event ends the process, so exec returns only when the loop stopped before that
    // event ran.
    app->exec();
    std::exit(exit_code);
}

int shell_start(int argc, char** argv, int (*main_routine)(int, char**), void (*abort_routine)(int),
                const shell_start_form& form) {
    std::string why;
    // Negative means the script could not be read and why holds the reason; 0 means there is none.
    int script = key_script_from_env(&why);
    if (script < 0) {
        if (form.name_program)
            std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
        else
            std::fprintf(stderr, "%s\n", why.c_str());
        return form.script_status;
    }
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // A variable that is set but empty counts as unset. QT_QPA_PLATFORM alone is enough, since a
    // Qt platform such as offscreen needs no display. shell_run does not return, so the call below
    // is the headless case.
    if (script == 0 && form.windows && (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM"))) {
        if (form.entering_window) form.entering_window();
        shell_run(argc, argv, main_routine, abort_routine);
    }
    return main_routine(argc, argv);
}
