// The test program's start: the file layer for the dictionary of the maintenance screen, and
// the generator's messages as the program registers them.
#include "files/init.h"
#include "tests/support/support.h"
#include "tools/tvxbuilder/messages.h"

int main(int argc, char** argv) {
    files_init();
    builder::builder_messages_register();
    return run_tests(argc, argv);
}
