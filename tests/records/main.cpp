#include "records/init.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    records_init();
    return run_tests(argc, argv);
}
