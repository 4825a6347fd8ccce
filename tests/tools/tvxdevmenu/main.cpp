// The test program's start: the file layer for the dictionary a compile needs.
#include "files/init.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    files_init();
    return run_tests(argc, argv);
}
