// The launcher's program hooks: it opens no screen and no file of its own, so a fatal path
// shows its text in a warning box and ends the process.
#include "utilities/tvxjobs/hooks.h"

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/message_box.h"

namespace {

// A failure's text goes to a warning box: the launcher has no screen of its own.
void show_in_box(const char* text) { message_box("TVXJOBS", text, BOX_WARNING); }

}  // namespace

void install_program_hooks() {
    program_hooks_install(program_hooks_common(exit_program, show_in_box, 1));
}
