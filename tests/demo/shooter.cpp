// tvxrun with a photographer: in the main frame under the offscreen platform, the steps of
// TVXSHOTS are taken one at a time while the program waits for the user: a word in angle
// brackets is a key (<Enter>, <Esc>, <Tab>, <Up>, <Down>, <F2>), "^Heading" clicks the data-grid
// column heading with that text (which opens the column's menu; its items are then chosen by
// typing their letters), "@name" saves a picture of the main frame as name.png in the folder
// TVXSHOTDIR, "%name" writes what the frame shows into name.txt there (see describe_frame),
// "=WxH" makes the frame W by H pixels, and any other word is typed. Steps are
// separated by blanks. The frame is made 1280 by 800 first, so that a full screen of the
// program fits in it beside the menu tree.
#include "engine/tvxrun/hooks.h"
#include "engine/exit.h"
#include "engine/init.h"
#include "engine/start.h"
#include "engine/screen_rt/init.h"
#include "reports/init.h"
#include "screen/gui/qt_gui.h"
#include "shell/app.h"
#include "tests/support/frame_shots.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTextStream>
#include <QToolBar>
#include <QTreeWidget>
#include <QAbstractItemModel>
#include <QCursor>
#include <QDialog>
#include <QLabel>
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

// What the frame shows, one thing a line:
//   tool <text>|<tool tip>|<has an icon 0/1>          each tool-bar button
//   heading <text>|<mark>                            each shown grid heading; mark: its bitmap
//                                                    id, 0 none, -1 a mark id without a picture
//   tree <text>|<whole 0/1>|<has an icon 0/1>        each shown menu-tree item; whole: its
//                                                    caption fits the pane
//   window <title>                                   each shown screen window
//   dialog <title>|<its texts>                       each shown dialog
//   says <title>|<its texts>                         the texts a shown screen window paints
//                                                    (message boxes of the program among them)
//   scroll <reach 0/1> <needed 0/1>                  the screen windows can all be scrolled to;
//                                                    a scroll bar is needed for that
void describe_frame(QWidget* f, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    QTextStream out(&file);
    for (QToolBar* bar : f->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->isSeparator()) out << "tool " << a->text() << "|" << a->toolTip() << "|" << int(!a->icon().isNull()) << "\n";
    for (QHeaderView* h : f->findChildren<QHeaderView*>()) {
        if (!h->isVisible() || !h->model()) continue;
        for (int i = 0; i < h->count(); ++i) {
            int mark = h->model()->headerData(i, h->orientation(), Qt::UserRole).toInt();
            bool pic = !h->model()->headerData(i, h->orientation(), Qt::DecorationRole).value<QIcon>().isNull();
            out << "heading " << h->model()->headerData(i, h->orientation()).toString().trimmed() << "|"
                << (mark && !pic ? -1 : mark) << "\n";
        }
    }
    for (QTreeWidget* t : f->findChildren<QTreeWidget*>()) {
        if (!t->isVisible()) continue;
        for (QTreeWidgetItemIterator it(t); *it; ++it) {
            QTreeWidgetItem* item = *it;
            QRect r = t->visualItemRect(item);
            if (item->isHidden() || r.isEmpty()) continue;
            int depth = 0;
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
            // Indentation, the icon, the text and the item's margins.
            int need = t->indentation() * (depth + 1) + t->iconSize().width() + 8 +
                       QFontMetrics(item->font(0)).horizontalAdvance(item->text(0));
            out << "tree " << item->text(0) << "|" << int(need <= t->viewport()->width()) << "|"
                << int(!item->icon(0).isNull()) << "\n";
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !qobject_cast<QDialog*>(w)) continue;
        QStringList texts;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty()) texts << l->text();
        out << "dialog " << w->windowTitle() << "|" << texts.join(' ') << "\n";
    }
    QMdiArea* mdi = f->findChild<QMdiArea*>();
    if (!mdi) return;
    QRect all;
    for (QMdiSubWindow* w : mdi->subWindowList()) {
        if (!w->isVisible() || qobject_cast<QTreeWidget*>(w->widget())) continue;
        out << "window " << w->windowTitle() << "\n";
        all |= w->geometry();
        if (auto* term = dynamic_cast<term_window*>(w->widget()); term && term->window())
            out << "says " << w->windowTitle() << "|" << painted_texts(term).join(' ') << "\n";
    }
    QScrollBar* hb = mdi->horizontalScrollBar();
    QScrollBar* vb = mdi->verticalScrollBar();
    QSize view = mdi->viewport()->size();
    // The windows' extent in the scrolled area (they move as it scrolls) against what the
    // scroll bars can bring into view.
    int right = all.right() + hb->value() - hb->minimum(), bottom = all.bottom() + vb->value() - vb->minimum();
    bool needed = right >= view.width() || bottom >= view.height();
    bool reach = right < view.width() + hb->maximum() - hb->minimum() && bottom < view.height() + vb->maximum() - vb->minimum();
    out << "scroll " << int(reach) << " " << int(needed) << "\n";
}

void take_step(const QString& step, const QString& dir) {
    if (step.startsWith('%')) {
        if (QWidget* f = shown_frame()) describe_frame(f, dir + "/" + step.mid(1) + ".txt");
        return;
    }
    if (step.startsWith('=')) {
        QStringList wh = step.mid(1).split('x');
        if (QWidget* f = shown_frame(); f && wh.size() == 2) f->resize(wh[0].toInt(), wh[1].toInt());
        return;
    }
    static const std::map<QString, Qt::Key> keys = {{"<Enter>", Qt::Key_Return}, {"<Esc>", Qt::Key_Escape},
                                                    {"<Tab>", Qt::Key_Tab},      {"<Up>", Qt::Key_Up},
                                                    {"<Down>", Qt::Key_Down},    {"<F2>", Qt::Key_F2},
                                                    {"<F3>", Qt::Key_F3},        {"<F5>", Qt::Key_F5}};
    if (step.startsWith('@')) {
        if (QWidget* f = shown_frame()) f->grab().save(dir + "/" + step.mid(1) + ".png");
        return;
    }
    if (step.startsWith('^')) {
        QWidget* f = shown_frame();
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
        QWidget* f = shown_frame();
        if (f && !sized) {
            f->resize(1280, 800);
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
    start_engine_program();
    shell_run(argc, argv, shots_main, gui_abort);
}
