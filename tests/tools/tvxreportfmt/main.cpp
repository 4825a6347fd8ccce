// The main of the formatter's tests: the libraries below it and the formatter's message block.
#include "files/init.h"
#include "foundation/catalogue.h"
#include "foundation/init.h"
#include "tests/support/support.h"
#include "tools/tvxreportfmt/messages.h"

int main(int argc, char** argv) {
    foundation_init();
    files_init();
    msg_set_program_table(rfmt_msg_table, rfmt_msg_count);
    return run_tests(argc, argv);
}
