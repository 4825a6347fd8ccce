// The report-writer formatter's program hooks: every end of the program goes through tidy_up,
// which closes what is open and ends the process with the code in its low 8 bits.
#include "tools/tvxreportfmt/hooks.h"

#include <cstdio>
#include <cstdlib>

#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tools/fmtcommon/fmt_message.h"
#include "tools/tvxreportfmt/messages.h"
#include "tools/tvxreportfmt/run.h"
#include "tools/tvxreportfmt/start.h"

namespace {

void end_formatter(int code) {
    if (rfmt.tidying) std::_Exit(code & 0xFF);
    rfmt.tidying = true;
    rfmt_cleanup();
    if (rfmt.status != 0 && rfmt.screen_open && !batch_mode) win_wait_ok(nullptr);
    if (rfmt.screen_open) scr_close();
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
