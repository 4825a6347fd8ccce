// tvxrptdesign: the report painter. With a display it runs inside the application shell; a run
// that plays a key script (or has no display) draws through the recording or the headless back
// end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/init.h"
#include "shell/app.h"
#include "tools/paintcommon/painter_program.h"
#include "tools/tvxrptdesign/driver.h"
#include "tools/tvxrptdesign/hooks.h"
#include "tools/tvxrptdesign/messages.h"

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    rptpaint::rpt_messages_register();
    return shell_start(argc, argv, rptpaint::rpaint_main, painter_abort);
}
