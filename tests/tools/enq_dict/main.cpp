// The test program's start: the record layer's drivers for the dictionary tables.
#include "engine/init.h"
#include "engine/screen_rt/init.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    engine_init();
    screen_rt_init();
    return run_tests(argc, argv);
}
