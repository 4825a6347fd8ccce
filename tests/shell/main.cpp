// The test program of the application shell: the toolkit on its offscreen platform (no display),
// the screen library's operations and a stand-in shell whose commands the tests replace.
#include "screen/init.h"
#include "shell/shell_backend.h"
#include "tests/support/screen_hooks.h"
#include "tests/support/support.h"

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    web_view_prepare();
    QApplication app(argc, argv);
    screen_init();
    install_test_shell();
    return run_tests(argc, argv);
}
