// The test program of the terminal window: the toolkit on its offscreen platform (no display),
// the screen library's operations and a stand-in application shell.
#include "screen/init.h"
#include "tests/support/screen_hooks.h"
#include "tests/support/support.h"

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    screen_init();
    install_test_shell();
    return run_tests(argc, argv);
}
