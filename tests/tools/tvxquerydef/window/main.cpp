// The test program's start: the toolkit on its offscreen platform, the screen library, the
// tool's message table and a stand-in application shell.
#include <QApplication>

#include "files/init.h"
#include "foundation/catalogue.h"
#include "screen/init.h"
#include "tests/support/screen_hooks.h"
#include "tests/support/support.h"
#include "tools/tvxquerydef/messages.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    screen_init();
    files_init();
    msg_set_program_table(querydef_msg_table, querydef_msg_count);
    install_test_shell();
    return run_tests(argc, argv);
}
