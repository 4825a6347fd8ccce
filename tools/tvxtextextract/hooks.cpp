// The extractor's program hooks: it opens no screen, so messages go to the standard output and a
// fatal path closes the language files and ends the run.
#include "tools/tvxtextextract/hooks.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "frontend/lang_files.h"
#include "screen/keys.h"
#include "screen/msg.h"

namespace {

void end_extract(int code) {
    close_lang_files();
    io_shutdown();
    exit_program(code);
}

}  // namespace

void install_program_hooks() {
    program_hooks_install(program_hooks_common(end_extract, msg_show_flush, 1));
    key_commands_install(key_commands_none());
}
