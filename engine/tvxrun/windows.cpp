// The window back end of tvxrun, loaded only by a run that may show windows: the shell, the
// terminal window and the toolkit they need. Everything below them (screen, foundation and the
// platform stand-ins) is the program's own: the module leaves those symbols to be found in it.
#include "shell/app.h"
#include "shell/hotkeys.h"

extern "C" {

void tvxrun_install_hotkeys() { hotkeys_install(); }

[[noreturn]] void tvxrun_run_windows(int argc, char** argv, int (*main_routine)(int, char**),
                                     void (*abort_routine)(int)) {
    shell_run(argc, argv, main_routine, abort_routine);
}

}
