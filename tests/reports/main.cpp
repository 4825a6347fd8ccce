#include "engine/init.h"
#include "engine/tvxrun/screen_rt_pending.h"
#include "reports/init.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    engine_init();
    start_screen_run_time();
    reports_init();
    return run_tests(argc, argv);
}
