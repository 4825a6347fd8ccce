// The test program's start: the record layer's drivers and conversions for the file layer.
#include "records/init.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    records_init();
    return run_tests(argc, argv);
}
