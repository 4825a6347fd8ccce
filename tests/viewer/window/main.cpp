// The test program of the viewer's window: the toolkit on its offscreen platform, the web
// engine without GPU (and without its sandbox when run as root), the image scheme registered.
#include "shell/viewer/url_guard.h"
#include "tests/support/support.h"
#include "viewer/program/xslt.h"

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing");
    register_viewer_schemes();
    xslt_platform xslt;
    QApplication app(argc, argv);
    return run_tests(argc, argv);
}
