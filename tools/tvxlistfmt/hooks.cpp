// The list formatter's program hooks: every end of the program goes through tidy_up,
// which closes what is open and ends the process with the code in its low 8 bits.
#include "tools/tvxlistfmt/hooks.h"

#include <cstdio>
#include <cstdlib>

#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tools/tvxlistfmt/messages.h"
#include "tools/fmtcommon/fmt_message.h"
#include "tools/tvxlistfmt/start.h"

namespace {

void end_formatter(int code) {
    if (lfmt.tidying) std::_Exit(code & 0xFF);
    lfmt.tidying = true;
    lfmt_cleanup();
    if (lfmt.status != 0 && lfmt.screen_open && !batch_mode) win_wait_ok(nullptr);
    if (lfmt.screen_open) scr_close();
    io_shutdown();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code & 0xFF);
}

}  // namespace

void install_program_hooks() {
    program_hooks hooks = program_hooks_common(end_formatter, [](const char* text) { fmt_message("%s", text); }, -1);
    program_hooks_install(hooks);
    key_commands_install(key_commands_none());
}
