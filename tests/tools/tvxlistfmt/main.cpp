// The main of the formatter's tests: the libraries below it and the list formatter's message block.
#include "files/init.h"
#include "foundation/catalogue.h"
#include "foundation/init.h"
#include "tests/support/support.h"
#include "tools/tvxlistfmt/messages.h"

int main(int argc, char** argv) {
    foundation_init();
    files_init();
    msg_set_program_table(lfmt_msg_table, lfmt_msg_count);
    return run_tests(argc, argv);
}
