// The test program's start: the file layer's drivers, for the dictionaries the tests make.
#include "files/init.h"
#include "foundation/init.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    foundation_init();
    files_init();
    return run_tests(argc, argv);
}
