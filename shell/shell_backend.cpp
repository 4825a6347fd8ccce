/*
 * Connects the menu tree, the browser and the menu commands to qt_gui, whose calls it extends.
 * sobj_show turns new buttons into tree nodes and records them in nodes_, and tree_node_gone
 * removes the entry when the tree deletes a node. get_key tells the tree which menu is waiting and
 * afterwards which button was chosen, which decides where the next buttons hang. Steps that need a
 * wait's input state are queued just before the blocking base call.
 */
#include "shell/shell_backend.h"

#include "shell/browser.h"
#include "shell/menu_cmds.h"
#include "shell/menu_tree.h"

#include <functional>

#include "platform/registry/keystore.h"
#include "screen/keys.h"
#include "screen/keyq.h"
#include "screen/screen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

#include <cstdlib>

namespace {
// The first close request of the main frame that is not refused leads the menu tree back to
// its root before the frame asks the program to leave.
class first_close_watch : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the event, and false lets the frame handle it. After the first
    // accepted request the filter passes everything on.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close || !first_) return false;
        // Without a hook, no request is refused here.
        if (close_query_hook && close_query_hook() == 0) {
            event->ignore();  // refused: the frame need not ask again
            return true;
        }
        first_ = false;
        if (first_tree && first_tree->root() && first_tree->root()->item) first_tree->navigate_to(first_tree->root());
        return false;
    }

private:
    // Stays true through refused requests, so the walk to the root still happens at the first
    // accepted one.
    bool first_ = true;
};

}  // namespace

shell_backend::shell_backend(app_schemes* schemes) {
    browser_attach(this);
    tree_attach(this);
    // The map is keyed by button, so the node has to be searched for by value. The loop must stop
    // after erase, which invalidates the iterator.
    tree_node_gone = [this](menu_tree_node* n) {
        for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
            if (it->second == n) {
                nodes_.erase(it);
                break;
            }
        }
    };
    menu_cmds_attach(this, schemes);
    close_watch_ = new first_close_watch(&frame());
    frame().installEventFilter(close_watch_);
}

shell_backend::~shell_backend() {
    menu_cmds_detach();
    // The callback captures this backend and edits nodes_, so it goes before tree_detach deletes
    // the nodes.
    tree_node_gone = nullptr;
    nodes_.clear();
    tree_detach();
    forget_app_windows();
    browser_detach();
}

namespace {
// Runs inside the wait that is about to start, when its input state is set.
void in_wait(std::function<void()> step) {
    // A zero timer fires at the next pass of the event loop, which the blocking call made after
    // this one runs.
    QTimer::singleShot(0, qApp, std::move(step));
}
}  // namespace

int shell_backend::win_show(scr_window* w, const char* title, int mode) {
    commands_changed();
    int r = qt_gui::win_show(w, title, mode);
    if (term_window* t = term_of(w)) watch_app_window(t->frame);
    return r;
}

menu_tree_node* shell_backend::node_of(const scr_object* b) const {
    auto it = nodes_.find(b);
    return it == nodes_.end() ? nullptr : it->second;
}

int shell_backend::sobj_show(scr_object* o, const char* text, int activate) {
    // Read before the base call, which may give the object its control. A button shown again is
    // therefore not fresh and gets no second node.
    bool fresh = o && !o->control;
    int r = qt_gui::sobj_show(o, text, activate);
    if (fresh && o->kind == SK_BUTTON && o->control && gui_flag_menu_tree && first_tree && in_tree(o->window))
        nodes_[o] = first_tree->node_create(o, text, o->icon);  // the button's icon code
    return r;
}

void shell_backend::sobj_destroy(scr_object* o) {
    // The node goes first, while the button it points to still exists.
    if (menu_tree_node* n = node_of(o)) n->tree->node_delete(n);  // forgets it through tree_node_gone
    qt_gui::sobj_destroy(o);
}

// Looks for a button of the window that has a node, from the oldest on: the first that matches id
// or holds the focus, else the oldest one with a node. An id of 0 matches none, and a null window
// gives null.
menu_tree_node* shell_backend::start_node(scr_window* w, int id) const {
    menu_tree_node* first = nullptr;
    for (scr_object* o = w ? w->oldest : nullptr; o; o = o->newer) {
        menu_tree_node* n = node_of(o);
        if (!n) continue;
        if ((id && o->id == uint32_t(id)) || o == w->focus) return n;
        if (!first) first = n;
    }
    return first;
}

bool shell_backend::button_in_tree(const scr_object* o) const { return gui_flag_menu_tree && node_of(o); }
bool shell_backend::tree_mode() const { return gui_flag_menu_tree != 0; }
bool shell_backend::menu_tree_requested() const { return hotkey_from_menu_bar != 0; }
void shell_backend::clear_menu_tree_request() { hotkey_from_menu_bar = 0; }

void shell_backend::win_set_flags(scr_window* w, int mode, uint32_t bits) {
    qt_gui::win_set_flags(w, mode, bits);
    commands_changed();
}

int shell_backend::get_key(scr_window* w, int id) {
    commands_changed();  // runs inside the wait, with its input state
    menu_tree* t = gui_flag_menu_tree ? first_tree : nullptr;
    // A window without buttons in the tree is chosen from in itself or from its pop-up menu.
    if (t && !start_node(w, id)) t = nullptr;
    if (t) {
        if (menu_tree_node* n = start_node(w, id))
            if (n->parent) t->set_current(n->parent);
        // The tree may be deleted before the queued step runs; the guarded pointer is null then.
        QPointer<menu_tree> tree(t);
        in_wait([tree] {
            // A hidden tree gets flag 0, which shows it; a visible one gets 1, which does not
            // bring it to the front.
            if (tree) tree->activate(tree->hidden_tree() ? 0 : 1);
        });
    }
    int key = qt_gui::get_key(w, id);
    // The tree may have been detached during the wait, so it is used only if it is still the first
    // one.
    if (t && first_tree == t) {
        scr_object* chosen = nullptr;
        if (key == KEY_BUTTON) {
            for (scr_object* o = w->oldest; o && !chosen; o = o->newer)
                if (o->kind == SK_BUTTON && o->id == uint32_t(mouse_obj_id)) chosen = o;
        } else if (key == KEY_ENTER && w->focus && w->focus->kind == SK_BUTTON) {
            chosen = w->focus;
        }
        // Done before the key is returned, so buttons the chosen option shows next become its
        // children. Other keys leave chosen null, which has no node, and the current node stays.
        if (menu_tree_node* n = node_of(chosen)) t->set_current(n);
    }
    return key;
}

int shell_backend::edit_field(scr_object* o, char* buffer, int length, int options) {
    commands_changed();
    // A field has no node to make current, so a navigation passing through this wait just gets its
    // next Esc.
    if (gui_flag_menu_tree && nav_target) in_wait([] { tree_nav_step(); });
    return qt_gui::edit_field(o, buffer, length, options);
}

int shell_backend::check_input(scr_object* o) {
    commands_changed();
    if (gui_flag_menu_tree && nav_target) in_wait([] { tree_nav_step(); });
    return qt_gui::check_input(o);
}

void shell_backend::open_doc(const char* path, int) { set_backdrop(path ? path : ""); }

void shell_backend::set_frame_text(frame_text_kind kind, const char* text) {
    if (kind == ft_menu_title && gui_flag_menu_tree) {
        if (first_tree) first_tree->set_root_text(text);
        return;
    }
    qt_gui::set_frame_text(kind, text);
}

bool shell_backend::tree_pane_shown() const {
    return gui_flag_menu_tree && first_tree && !first_tree->hidden_tree();
}

int shell_backend::tree_pane_edge() const {
    if (!tree_pane_shown() || !first_tree->frame()) return 0;
    // QRect::right() is the last column inside the pane, so a pane 200 wide at 0 gives 199 and the
    // edge is 200.
    return first_tree->frame()->geometry().right() + 1;
}

void shell_backend::frame_resized() {
    if (!gui_flag_menu_tree || !first_tree || !first_tree->frame()) return;
    QMdiSubWindow* pane = first_tree->frame();
    // The width stays the user's; only the height follows the main frame.
    pane->resize(pane->width(), frame().mdi()->viewport()->height());
    // The focused field's control stays above its neighbours.
    scr_window* w = scr_input_window;
    term_window* t = w ? term_of(w) : nullptr;
    if (t && t->isVisible() && w->focus && w->focus->control) control_of(w->focus)->raise();
}

void shell_backend::frame_mode(int full) { frame_set_mode(full); }

void shell_backend::frame_shown_maximised() {
    if (!full_menus) frame_set_mode(0);
}

void shell_backend::show_toolbar(int show) {
    if (QToolBar* bar = shell_tool_bar()) bar->setVisible(show != 0);
}

void shell_backend::show_statusbar(int show) { frame().statusBar()->setVisible(show != 0); }

bool shell_backend::keeps_own_keys(const QWidget* w) const {
    // The tree's keyPressEvent sorts its keys itself. A null widget gives false.
    return dynamic_cast<const menu_tree*>(w) != nullptr;
}

void shell_backend::size_tree_pane() {
    if (!first_tree || !first_tree->frame()) return;
    // The frame is still hidden: its layout is made now, so that the client area has the
    // frame's size (a hidden area's viewport is laid out only when it is first shown).
    if (QLayout* l = frame().layout()) l->activate();
    QSize client = frame().mdi()->contentsRect().size();
    int screen_w = 0;
    if (QScreen* s = QGuiApplication::primaryScreen()) screen_w = s->size().width();
    // Half the client area, but at most a third of the screen and at least 100: a client of 1200
    // on a 1920 screen gives min(600, 640) = 600. With no screen found, the result is 100.
    int width = std::max(std::min(client.width() / 2, screen_w / 3), 100);
    std::string saved;
    if (ks_get(ks_root::current_user, "Software\\TALVEX\\ScreenSettings", "WindowSize", saved)) {
        // Only its leading decimal digits, the pane's width, are read.
        int saved_width = 0;
        // "240/600", as the tree frame saves it, stops at the slash and gives 240. Text that does
        // not start with a digit gives 0, and the computed width stays.
        for (char c : saved) {
            if (c < '0' || c > '9') break;
            saved_width = saved_width * 10 + (c - '0');
        }
        if (saved_width > 0) width = saved_width;
    }
    first_tree->frame()->setGeometry(0, 0, width, client.height());
    first_tree->frame()->hide();
}

void web_view_prepare() {
    // Qt needs this attribute set before the application object is created, so this must be called
    // ahead of it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The Chromium engine under Qt WebEngine does not start as root with its sandbox on. The last
    // argument replaces a value already in the environment.
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}
