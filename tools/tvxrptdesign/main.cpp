// tvxrptdesign: the report painter, drawn through the terminal, recording or headless back end.
#include "tools/tvxrptdesign/hooks.h"
#include "files/init.h"
#include "tools/tvxrptdesign/driver.h"
#include "tools/tvxrptdesign/messages.h"

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    rptpaint::rpt_messages_register();
    return rptpaint::rpaint_main(argc, argv);
}
