// tvxbuilder: the program generator. With a display it runs inside the application shell; a run
// that plays a key script (or has no display) draws through the recording or headless back end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/init.h"
#include "shell/app.h"
#include "tools/tvxbuilder/driver.h"
#include "tools/tvxbuilder/hooks.h"
#include "tools/tvxbuilder/messages.h"

namespace {

void abort_builder(int) { builder::end_builder(-1); }

}  // namespace

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    builder::builder_messages_register();
    return shell_start(argc, argv, builder::builder_main, abort_builder);
}
