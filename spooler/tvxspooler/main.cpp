// tvxspooler: the print spooler and report manager. The report manager runs inside the
// application shell when a display exists; a run that plays a key script draws through the
// recording back end; the batch modes never open a display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "spooler/tvxspooler/hooks.h"
#include "files/init.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "shell/app.h"
#include "spooler/messages.h"
#include "spooler/tvxspooler/spooler_main.h"

namespace {

// Only the report manager and the show mode are screens of their own.
bool interactive(int argc, char** argv) {
    if (argc < 2) return true;
    if (std::strncmp(argv[1], "-s", 2) == 0 || std::strncmp(argv[1], "-h", 2) == 0) return true;
    return argv[1][0] != '-' && argc == 2;
}

// A close of the main frame while the manager runs ends it as an interrupt does.
void abort_manager(int) { tidy_up(-1); }

}  // namespace

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    msg_set_program_table(spool_msg_table, spool_msg_count);
    return shell_start(argc, argv, spool_main, abort_manager, {.windows = interactive(argc, argv)});
}
