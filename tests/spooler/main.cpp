// The main of the spooler's tests: the libraries below it, and the spooler's message block.
#include "files/init.h"
#include "foundation/catalogue.h"
#include "foundation/init.h"
#include "spooler/messages.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    foundation_init();
    files_init();
    msg_set_program_table(spool_msg_table, spool_msg_count);
    return run_tests(argc, argv);
}
