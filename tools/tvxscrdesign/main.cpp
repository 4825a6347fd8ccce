// tvxscrdesign: the screen painter. With a display it runs inside the application shell; a run
// that plays a key script (or has no display) draws through the recording or the headless back
// end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/tvxscrdesign/hooks.h"
#include "files/init.h"
#include "shell/app.h"
#include "tools/paintcommon/painter_program.h"
#include "tools/tvxscrdesign/driver.h"
#include "tools/tvxscrdesign/messages.h"

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    painter::painter_messages_register();
    return shell_start(argc, argv, painter::paint_main, painter_abort);
}
