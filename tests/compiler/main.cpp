// The test program's start: the compiler's services for the layers below it.
#include "compiler/init.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    compiler_init();
    return run_tests(argc, argv);
}
