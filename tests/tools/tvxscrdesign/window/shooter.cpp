// tvxscrdesign with a photographer: the painter in the shell's main frame under the offscreen
// platform; once its object list is shown the frame is saved as TVXSHOTDIR/<TVXSHOTNAME>.png,
// with the texts it shows in <TVXSHOTNAME>.txt, and Escape leaves the list.
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QPixmap>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "tools/tvxscrdesign/hooks.h"
#include "foundation/hooks.h"
#include "screen/gui.h"
#include "screen/gui/qt_gui.h"
#include "screen/screen.h"
#include "shell/app.h"
#include "tests/support/frame_shots.h"
#include "tools/paintcommon/painter_program.h"
#include "tools/tvxscrdesign/driver.h"
#include "tools/tvxscrdesign/messages.h"
#include "files/init.h"

namespace {

// What the frame shows: each screen window's title, then the texts it paints, one a line.
void describe(QWidget* f, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    QTextStream out(&file);
    QMdiArea* mdi = f->findChild<QMdiArea*>();
    if (!mdi) return;
    for (QMdiSubWindow* w : mdi->subWindowList()) {
        auto* term = dynamic_cast<term_window*>(w->widget());
        if (!w->isVisible() || !term || !term->window()) continue;
        out << "window " << w->windowTitle() << "\n";
        for (const QString& t : painted_texts(term)) out << t << "\n";
    }
}

int tries = 0;

void shoot() {
    QWidget* f = shown_frame();
    if (!f && ++tries < 50) {
        QTimer::singleShot(200, shoot);
        return;
    }
    const char* dir = std::getenv("TVXSHOTDIR");
    const char* name = std::getenv("TVXSHOTNAME");
    QString base = QString(dir ? dir : ".") + "/" + QString(name ? name : "painter");
    if (f) {
        f->resize(1280, 800);
        QApplication::processEvents();
        f->grab().save(base + ".png");
        describe(f, base + ".txt");
    }
    if (QWidget* t = key_target()) QTest::keyClick(t, Qt::Key_Escape);
}

int shots_main(int argc, char** argv) {
    QTimer::singleShot(1500, shoot);
    return painter::paint_main(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    painter::painter_messages_register();
    shell_run(argc, argv, shots_main, painter_abort);
}
