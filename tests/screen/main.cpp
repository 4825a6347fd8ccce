// The test program's start: the screen library's operations for the foundation, and a
// stand-in application shell.
#include "screen/init.h"
#include "tests/support/screen_hooks.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    screen_init();
    install_test_shell();
    return run_tests(argc, argv);
}
