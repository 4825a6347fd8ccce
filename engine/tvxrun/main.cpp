// tvxrun: runs a compiled 4GL program; with a display, in the main frame of the shell.
#include "engine/exit.h"
#include "engine/init.h"
#include "engine/tvxrun/screen_rt_pending.h"
#include "engine/start.h"
#include "reports/init.h"
#include "shell/app.h"
#include "shell/hotkeys.h"

int main(int argc, char** argv) {
    engine_init();
    start_screen_run_time();
    reports_init();
    // The program keys of the shell serve every run that takes keys, with windows or without.
    hotkeys_install();
    if (shell_wants_windows(argc, argv)) shell_run(argc, argv, engine_main, gui_abort);
    return engine_main(argc, argv);
}
