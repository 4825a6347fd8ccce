// Hiding the application's screen windows behind the browser view and showing them again: the
// View menu's two commands, and the user minimising or restoring a screen window's frame.
#include "shell/browser.h"

#include "screen/gui/qt_gui.h"
#include "screen/screen.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>

#include <vector>

namespace {

// The windows hidden by the last hiding (those hidden before stay hidden when shown again).
std::vector<QPointer<QWidget>> hidden_by_us;
int changing = 0;  // our own hiding and showing: no window-state requests

QWidget* outer_of(term_window* t) { return t->frame ? static_cast<QWidget*>(t->frame) : t; }

void hide_tree_of(qt_gui& gui, scr_window* w) {
    for (; w; w = w->next) {
        if (term_window* t = gui.term_of(w)) {
            QWidget* outer = outer_of(t);
            if (outer->isVisible() && !outer->isMinimized()) {
                if (w == scr_input_window && t->frame) {
                    t->frame->showMinimized();  // the input window stays within reach
                } else {
                    outer->hide();
                    hidden_by_us.emplace_back(outer);
                }
            }
        }
        hide_tree_of(gui, w->first_child);
    }
}

// Watches a screen window's frame: minimised while shown hides them all, restored while they
// are hidden shows them again.
class frame_watch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::WindowStateChange || changing) return false;
        auto* frame = qobject_cast<QMdiSubWindow*>(target);
        if (!frame) return false;
        if (frame->isMinimized() && !apps_hidden) hide_app_windows();
        else if (!frame->isMinimized() && apps_hidden) show_app_windows();
        return false;
    }
};

frame_watch* the_watch = nullptr;

}  // namespace

void hide_app_windows() {
    qt_gui* gui = browser_gui();
    if (!gui || apps_hidden) {
        release_topmost();
        return;
    }
    ++changing;
    hidden_by_us.clear();
    hide_tree_of(*gui, scr_root);
    --changing;
    release_topmost();
}

void show_app_windows() {
    ++changing;
    apps_hidden = 0;
    if (qt_gui* gui = browser_gui(); gui && scr_input_window)
        if (term_window* t = gui->term_of(scr_input_window); t && t->frame && t->frame->isMinimized())
            t->frame->showNormal();
    for (QPointer<QWidget>& w : hidden_by_us)
        if (w) w->show();
    hidden_by_us.clear();
    --changing;
    restore_topmost();
}

void watch_app_window(QMdiSubWindow* frame) {
    if (!frame) return;
    if (!the_watch) the_watch = new frame_watch;
    frame->removeEventFilter(the_watch);
    frame->installEventFilter(the_watch);
}

void forget_app_windows() {
    hidden_by_us.clear();
    delete the_watch;
    the_watch = nullptr;
}
