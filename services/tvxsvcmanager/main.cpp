// tvxsvcmanager: the service manager of a dataset. A batch program without a screen; its log
// goes to standard error.
#include "services/tvxsvcmanager/hooks.h"
#include "screen/init.h"
#include "services/tvxsvcmanager/manager.h"

int main(int argc, char** argv) {
    install_program_hooks();
    screen_init();
    svcmgr_main(argc, argv);
}
