// tvxrun with a typist: in the main frame under the offscreen platform, once an entry field has
// the focus, the keys of TVXTYPED are typed into it with QTest, as a person at the keyboard would
// ({PgDn} stands for the Page Down key).
// Each open pop-up menu is written to the file TVXMENULOG (its items on one line, "-" for a
// separator, a greyed item in brackets) and the next item of TVXMENUPICK (texts separated by
// '|') is clicked in it (hot-key markers '&' and blanks at the ends left out of both).
// TVXWINLOG: when the typing starts, the titles of the terminal windows shown then go to that
// file, one a line; TVXEDITLOG: the text the entry field shows then goes to that file. TVXMODAL: instead of typing, the About dialog of the main frame is opened
// and, once it runs its modal loop, the process sends itself SIGTERM.
#include "tests/gui_run/driven_engine.h"
#include "engine/tvxrun/hooks.h"
#include "engine/exit.h"
#include "engine/init.h"
#include "engine/start.h"
#include "engine/screen_rt/init.h"
#include "reports/init.h"
#include "shell/app.h"
#include "screen/keyq.h"
#include "shell/menu_cmds.h"
#include "shell/menu_tree.h"
#include "screen/gui/qt_gui.h"

#include <QApplication>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

QTreeWidgetItem* tree_item(QTreeWidgetItem* item, const QString& text) {
    if (!item) return nullptr;
    if (item->text(0) == text) return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = tree_item(item->child(i), text)) return found;
    return nullptr;
}

// TVXTREECLICKS: steps separated by ',': "X" expands the tree's item X once it is shown, "=X"
// waits until item X is shown. The root's caption goes to the file TVXTREELOG.
void click_the_tree() {
    const char* steps_text = std::getenv("TVXTREECLICKS");
    if (!steps_text || !*steps_text) return;
    std::vector<std::string> steps;
    std::stringstream in(steps_text);
    for (std::string step; std::getline(in, step, ',');) steps.push_back(step);
    auto* poll = new QTimer(qApp);
    poll->setInterval(50);
    auto next = std::make_shared<size_t>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, steps, next] {
        menu_tree* tree = first_tree;
        if (!tree || tree->hidden_tree() || !tree->root() || !(input_mode & IM_BUTTONS)) return;
        if (*next == 0)
            if (const char* log = std::getenv("TVXTREELOG")) std::ofstream(log) << tree->root_text() << "\n";
        const std::string& step = steps[*next];
        bool wait_only = !step.empty() && step[0] == '=';
        QTreeWidgetItem* item = tree_item(tree->root()->item, QString::fromStdString(wait_only ? step.substr(1) : step));
        if (!item) return;
        if (!wait_only) {
            tree->scrollToItem(item);
            // An option runs when it is expanded: a click on its expand mark.
            QRect r = tree->visualItemRect(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() - tree->indentation() / 2, r.center().y()));
        }
        if (++*next == steps.size()) poll->stop();
    });
    poll->start();
}

// The titles of the terminal windows shown now.
void log_shown_windows(const char* path) {
    std::ofstream out(path);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* area = top->findChild<QMdiArea*>();
        if (!area) continue;
        for (QMdiSubWindow* sub : area->subWindowList())
            if (dynamic_cast<term_window*>(sub->widget()) && sub->isVisible())
                out << sub->windowTitle().toStdString() << "\n";
    }
}

// Opens the About dialog and, inside its modal loop, sends SIGTERM.
void terminate_in_a_dialog() {
    auto* watch = new QTimer(qApp);
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, [watch] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        watch->stop();
        std::raise(SIGTERM);
    });
    watch->start();
    QTimer::singleShot(0, qApp, [] { cmd_run(ID_APP_ABOUT); });
}

int typed_main(int argc, char** argv) {
    click_the_tree();
    const char* keys = std::getenv("TVXTYPED");
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, text = std::string(keys ? keys : "")] {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!edit || !edit->isVisible()) return;
        poll->stop();
        if (const char* log = std::getenv("TVXWINLOG")) log_shown_windows(log);
        if (const char* log = std::getenv("TVXEDITLOG")) std::ofstream(log) << edit->text().toStdString() << "\n";
        if (std::getenv("TVXMODAL")) {
            terminate_in_a_dialog();
            return;
        }
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            // {PgDn} is the Page Down key.
            if (text.compare(i, 6, "{PgDn}") == 0) {
                QTest::keyClick(edit, Qt::Key_PageDown);
                i += 5;
            } else if (c == '\n') {
                QTest::keyClick(edit, Qt::Key_Return);
            } else {
                QTest::keyClick(edit, c);
            }
        }
    });
    poll->start();
    const char* picks = std::getenv("TVXMENUPICK");
    const char* log = std::getenv("TVXMENULOG");
    if (picks) {
        auto* menus = new QTimer(qApp);
        menus->setInterval(20);
        QObject::connect(menus, &QTimer::timeout, [menus, rest = QString(picks).split('|'), log]() mutable {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || rest.isEmpty()) return;
            QStringList items;
            QAction* pick = nullptr;
            for (QAction* a : menu->actions()) {
                QString text = a->text().remove('&').trimmed();
                if (a->isSeparator()) items << "-";
                else items << (a->isEnabled() ? text : "(" + text + ")");
                if (!pick && a->isEnabled() && text == rest.front()) pick = a;
            }
            if (log) {
                QFile f(log);
                if (f.open(QIODevice::Append | QIODevice::Text)) f.write((items.join(" ") + "\n").toUtf8());
            }
            rest.pop_front();
            if (!pick) {
                menu->close();
                return;
            }
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(pick).center());
            if (rest.isEmpty()) menus->stop();
        });
        menus->start();
    }
    return engine_main(argc, argv);
}

}  // namespace

int main(int argc, char** argv) { run_driven_engine(argc, argv, typed_main); }
