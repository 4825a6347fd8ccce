// The test program's start: the screen library for the foundation, and stand-in look-ups in
// place of the compiler's.
#include "screen/init.h"
#include "tests/frontend/lookups_double.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    screen_init();
    install_test_lookups();
    return run_tests(argc, argv);
}
