// The test program of the application shell: the toolkit on its offscreen platform (no display),
// the screen library's operations and a stand-in shell whose commands the tests replace.
#include "screen/init.h"
#include "tests/support/screen_hooks.h"
#include "tests/support/support.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web view's renderer refuses to start its sandbox as root.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    screen_init();
    install_test_shell();
    return run_tests(argc, argv);
}
