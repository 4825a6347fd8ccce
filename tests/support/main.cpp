// The main of a test program whose libraries call nothing above the run-time foundation.
#include "foundation/init.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    foundation_init();
    return run_tests(argc, argv);
}
