// The spooler's program hooks: every end goes through tidy_up, which closes the open report and
// the directory search, gives up a print job still open, prints the usage for a wrong command
// line and closes the screen.
#include "spooler/tvxspooler/hooks.h"

#include <cstdio>
#include <cstdlib>

#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/keys.h"
#include "reports/printer.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "spooler/messages.h"
#include "spooler/report_list.h"
#include "spooler/tvxspooler/spooler_main.h"

namespace {

void end_spooler(int code) {
    end_program_once(code, [](int how) {
        close_report();
        close_report_dir();
        if (printer_current) printer_abort(false);
        if (how == -2) spool_usage();
        if (!scr_closed()) scr_close();
        io_shutdown();
    });
}

}  // namespace

void install_program_hooks() {
    program_hooks hooks = program_hooks_common(end_spooler, spool_msg, -1);
    program_hooks_install(hooks);
    key_commands_install(key_commands_none());
}
