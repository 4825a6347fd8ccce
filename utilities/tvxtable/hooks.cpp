// The table utility's program hooks: every end goes through tidy_up, which closes the screen
// and the database and file-server connections and ends the process with the code.
#include "utilities/tvxtable/hooks.h"

#include <cstdio>
#include <cstdlib>

#include "files/dict.h"
#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "utilities/tvxtable/messages.h"
#include "utilities/tvxtable/table.h"

namespace {

void end_table(int code) {
    static bool ending = false;
    if (!ending) {
        ending = true;
        close_dictionaries();
        table_close_screen();
        io_shutdown();
    }
    std::fflush(nullptr);
    std::exit(code & 0xFF);
}

}  // namespace

void install_program_hooks() {
    program_hooks_install(program_hooks_common(end_table, [](const char* text) { msg_show(text); }, 2));
    key_commands_install(key_commands_none());
}
