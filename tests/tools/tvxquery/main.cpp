// The main of the runner's tests: the libraries below it, and the runner's own message block.
#include "files/init.h"
#include "foundation/catalogue.h"
#include "foundation/init.h"
#include "tests/support/support.h"
#include "tools/tvxquery/messages.h"

int main(int argc, char** argv) {
    foundation_init();
    files_init();
    msg_set_program_table(query_msg_table, query_msg_count);
    return run_tests(argc, argv);
}
