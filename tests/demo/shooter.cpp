// tvxrun with a photographer: in the main frame under the offscreen platform, the steps of
// TVXSHOTS are taken one at a time while the program waits for the user: a word in angle
// brackets is a key (<Enter>, <Esc>, <Tab>, <Up>, <Down>, <F2>), "^Heading" clicks the data-grid
// column heading with that text (which opens the column's menu; its items are then chosen by
// typing their letters), "@name" saves a picture of the main frame as name.png in the folder
// TVXSHOTDIR, and any other word is typed. Steps are
// separated by blanks. The frame is made 1024 by 720 first, so that a full screen of the
// program fits in it.
#include "engine/exit.h"
#include "engine/init.h"
#include "engine/start.h"
#include "engine/screen_rt/init.h"
#include "reports/init.h"
#include "shell/app.h"

#include <QApplication>
#include <QAbstractItemModel>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <map>

namespace {

QWidget* frame() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
    return nullptr;
}

QWidget* key_target() {
    if (QWidget* w = QApplication::activePopupWidget()) return w;
    if (QWidget* w = QApplication::focusWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return frame();
}

void take_step(const QString& step, const QString& dir) {
    static const std::map<QString, Qt::Key> keys = {{"<Enter>", Qt::Key_Return}, {"<Esc>", Qt::Key_Escape},
                                                    {"<Tab>", Qt::Key_Tab},      {"<Up>", Qt::Key_Up},
                                                    {"<Down>", Qt::Key_Down},    {"<F2>", Qt::Key_F2}};
    if (step.startsWith('@')) {
        if (QWidget* f = frame()) f->grab().save(dir + "/" + step.mid(1) + ".png");
        return;
    }
    if (step.startsWith('^')) {
        QWidget* f = frame();
        for (QHeaderView* h : f ? f->findChildren<QHeaderView*>() : QList<QHeaderView*>()) {
            if (!h->isVisible() || !h->model()) continue;
            for (int i = 0; i < h->count(); ++i) {
                if (h->model()->headerData(i, h->orientation()).toString().trimmed() != step.mid(1)) continue;
                QPoint at(h->sectionViewportPosition(i) + h->sectionSize(i) / 2, h->height() / 2);
                QCursor::setPos(h->viewport()->mapToGlobal(at));
                QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                return;
            }
        }
        return;
    }
    QWidget* target = key_target();
    if (!target) return;
    if (auto k = keys.find(step); k != keys.end()) {
        QTest::keyClick(target, k->second);
        return;
    }
    for (QChar c : step) QTest::keyClick(target, c.toLatin1());
}

// The steps, one every 400 ms; the next is timed before a step is taken, so that the steps go
// on inside the modal loop of a dialog that a step opens.
struct shooter {
    QStringList steps;
    QString dir;
    int next = 0;
    bool sized = false;

    void tick() {
        QWidget* f = frame();
        if (f && !sized) {
            f->resize(1024, 720);
            sized = true;
        } else if (f) {
            if (next >= steps.size()) return;
            QTimer::singleShot(400, [this] { tick(); });
            take_step(steps[next++], dir);
            return;
        }
        QTimer::singleShot(400, [this] { tick(); });  // nothing shown yet, or just made larger
    }
};

int shots_main(int argc, char** argv) {
    const char* steps = std::getenv("TVXSHOTS");
    const char* dir = std::getenv("TVXSHOTDIR");
    static shooter s;
    s.steps = QString(steps ? steps : "").split(' ', Qt::SkipEmptyParts);
    s.dir = dir ? dir : ".";
    QDir().mkpath(s.dir);
    QTimer::singleShot(400, [] { s.tick(); });
    return engine_main(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    engine_init();
    screen_rt_init();
    reports_init();
    shell_run(argc, argv, shots_main, gui_abort);
}
