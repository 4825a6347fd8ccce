// The wizard's test program: the toolkit on its offscreen platform.
#include "tests/support/support.h"

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return run_tests(argc, argv);
}
