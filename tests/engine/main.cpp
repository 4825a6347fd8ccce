/*
 * Sets up the engine in this process, then runs the tests.
 */
#include "engine/init.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    engine_init();
    return run_tests(argc, argv);
}
