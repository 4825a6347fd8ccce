// tvxservice: runs the API procedures of one compiled 4GL program for the callers of a broker.
// The engine's start with the service's options; it never opens a display.
#include "services/tvxservice/hooks.h"
#include "engine/init.h"
#include "engine/screen_rt/init.h"
#include "engine/start.h"
#include "reports/init.h"
#include "services/tvxservice/service.h"

int main(int argc, char** argv) {
    install_program_hooks();
    engine_init();
    screen_rt_init();
    reports_init();
    service_install();
    return engine_main(argc, argv);
}
