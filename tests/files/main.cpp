// The test program's start: the record layer's drivers and conversions for the file layer, and
// the engine's program levels for the tests that open objects through the record layer.
#include "engine/init.h"
#include "engine/screen_rt/init.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    engine_init();
    screen_rt_init();
    return run_tests(argc, argv);
}
