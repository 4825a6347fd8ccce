// The start of a program that shows the viewer's window without a display: the toolkit on its
// offscreen platform, the web engine without GPU, the viewer's URL schemes registered (before
// the application exists, as the web engine needs), the XSLT library set up, then the
// application. Lives as long as main's scope.
#pragma once

#include "shell/viewer/url_guard.h"
#include "viewer/program/xslt.h"

#include <QApplication>

class offscreen_viewer_app {
    struct platform {
        platform() {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing");
            register_viewer_schemes();
        }
    } platform_;
    xslt_platform xslt_;
    QApplication app_;

public:
    offscreen_viewer_app(int& argc, char** argv) : app_(argc, argv) {}
};
