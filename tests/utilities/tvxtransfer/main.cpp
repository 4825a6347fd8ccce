// The main of the copy utility's tests: the libraries below it and the utility's message block.
#include "files/init.h"
#include "foundation/catalogue.h"
#include "foundation/init.h"
#include "records/init.h"
#include "tests/support/support.h"
#include "utilities/tvxtransfer/messages.h"

int main(int argc, char** argv) {
    foundation_init();
    files_init();
    records_init();
    msg_set_program_table(copy_msg_table, copy_msg_count);
    return run_tests(argc, argv);
}
