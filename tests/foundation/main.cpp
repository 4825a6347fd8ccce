// The test program's start: the screen library's operations for the foundation.
#include "screen/init.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    screen_init();
    return run_tests(argc, argv);
}
