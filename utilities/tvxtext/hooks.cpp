// The text editor's program hooks: every end goes through tidy_up, which closes the screen
// when it is open and ends the process with the code.
#include "utilities/tvxtext/hooks.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "utilities/tvxtext/edit.h"

namespace {

void end_editor(int code) {
    end_program_once(code, [](int) {
        status_flush();
        text_close_screen();
    });
}

}  // namespace

void install_program_hooks() {
    program_hooks_install(program_hooks_common(end_editor, msg_show_flush, 1));
    key_commands_install(key_commands_none());
}
