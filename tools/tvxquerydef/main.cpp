// tvxquerydef: the query maintenance tool. Edits query definition files (".enq") through the
// character screens: with a display inside the application shell's window; with TVXKEYSCRIPT set
// it plays a key script on the recording back end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/tvxquerydef/hooks.h"
#include "files/dict.h"
#include "files/init.h"
#include "format/bigendian.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/init.h"
#include "shell/app.h"
#include "tools/enq/dictionary.h"
#include "tools/tvxquerydef/messages.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

// Set while the tool runs in the shell's window.
bool in_window = false;

[[noreturn]] void end_process(int code) {
    // The exit path has closed everything of the tool's; in the window the toolkit's own exit
    // handlers are not run from inside its event loop (an end there may come from any pump).
    if (in_window) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code & 0xFF);
    }
    exit_program(code);
}

// A second close of the main frame ends the tool, also in directory mode.
void abort_tool(int code) {
    qd.recovery_armed = false;
    qd_exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    install_program_hooks();
    screen_init();
    files_init();
    msg_set_program_table(querydef_msg_table, querydef_msg_count);
    qd_install_dictionaries();
    qd.end_process = end_process;
    qd.pick_objects = qd_pick_new_objects;
    // A key script that cannot be read: its reason alone, and status 1. Without a key script, a
    // display gets the tool's own window.
    return shell_start(argc, argv, enq_main, abort_tool,
                       {.name_program = false, .entering_window = [] { in_window = true; }});
}
