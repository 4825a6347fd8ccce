#include "screen/init.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    screen_init();
    return run_tests(argc, argv);
}
