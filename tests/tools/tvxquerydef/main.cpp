// The test program's start: the screen library, the file layer and the tool's message table.
#include "files/init.h"
#include "foundation/catalogue.h"
#include "screen/init.h"
#include "tests/support/screen_hooks.h"
#include "tests/support/support.h"
#include "tools/tvxquerydef/messages.h"

int main(int argc, char** argv) {
    screen_init();
    files_init();
    msg_set_program_table(querydef_msg_table, querydef_msg_count);
    install_test_shell();
    return run_tests(argc, argv);
}
