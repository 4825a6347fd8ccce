#include "shell/shell_backend.h"

#include "shell/browser.h"
#include "shell/menu_cmds.h"
#include "shell/menu_tree.h"

#include <QCoreApplication>

#include <unistd.h>

#include <cstdlib>

shell_backend::shell_backend(app_schemes* schemes) {
    browser_attach(this);
    tree_attach(this);
    menu_cmds_attach(this, schemes);
}

shell_backend::~shell_backend() {
    menu_cmds_detach();
    tree_detach();
    browser_detach();
}

void shell_backend::open_doc(const char* path, int) { set_backdrop(path ? path : ""); }

void web_view_prepare() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}
