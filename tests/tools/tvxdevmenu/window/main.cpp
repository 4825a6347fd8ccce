// The test program's start: the toolkit on its offscreen platform, the screen library and a
// stand-in application shell.
#include <QApplication>

#include "screen/init.h"
#include "tests/support/screen_hooks.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    screen_init();
    install_test_shell();
    return run_tests(argc, argv);
}
