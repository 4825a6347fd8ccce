/*
 * Keeps a tree of nodes and the Qt items that show it in step, and turns a choice in the pane into
 * a walk through the program's blocking menus. A choice reaches click_node, which posts a mouse
 * click to the button if its menu is waiting; otherwise navigate_to sets nav_target and activate
 * pushes the first Esc code. Later passes through activate or tree_nav_step push more until
 * tree_expand_pending clears the target, and a following activate replays the click kept in
 * nav_click. The navigation state is global, so the trees share a single navigation.
 */
#include "shell/menu_tree.h"

#include "screen/gui/images.h"

#include "foundation/clock.h"
#include "foundation/process.h"
#include "platform/registry/keystore.h"
#include "screen/gui.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "shell/browser.h"
#include "shell/macros.h"
#include "shell/menu_cmds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

#include <cstring>

menu_tree* active_tree = nullptr;
menu_tree* first_tree = nullptr;

namespace {
// The root screen while the tree is shown: at least the default screen's rows, and the window
// flag that leaves room for a vertical scroll bar.
constexpr int ROOT_MIN_ROWS = 23;
constexpr uint32_t SW_SCROLL_BAR = 0x40;
}  // namespace

// Non-null while a navigation runs. It names the node to be left: set_current ends the navigation
// when the current node moves off it.
menu_tree_node* nav_target = nullptr;
// The option to click once the navigation is over. It outlives nav_target when tree_expand_pending
// gets keep_click 1, and node_delete clears it if its node goes first.
menu_tree_node* nav_click = nullptr;
uint64_t nav_deadline = 0;
// Counts the Esc codes pushed by tree_nav_step; those pushed by activate are limited by the
// deadline alone.
int nav_count = 0;
int first_collapse = 1;
int first_tree_activation = 1;
int gui_flag_menu_tree = 0;
std::function<void(menu_tree_node*)> tree_node_gone;

namespace {

constexpr uint64_t NAV_MS = 10000;   // a navigation gives up after ten seconds
constexpr int NAV_MAX_ESC = 50;      // or after fifty Esc keys from the input loops
constexpr uint64_t BUSY_MS = 5000;   // a document just opened keeps the focus this long
constexpr int ESC_CODE = -1;
constexpr int TREE_WIDTH = 200;  // the first tree frame's width until the user sizes it
constexpr uint32_t END_REASONS = 0xFF;  // clicked, Tab/Enter, character, command key, focus moves

qt_gui* the_gui = nullptr;

// A busy_start() of 0 counts as not busy. With a start at 12000 this turns true at 17000.
bool busy_elapsed() { return busy_start() == 0 || tick_ms() - busy_start() >= BUSY_MS; }

// The tree frame: closing the first one asks the main frame to close; another navigates its
// tree back to the root.
class tree_frame : public QMdiSubWindow {
public:
    menu_tree* tree = nullptr;

protected:
    // The first frame lays the browser out again; a restored frame that shows its tree keeps
    // its size in the user's screen settings, and another frame gives it to the first.
    void resizeEvent(QResizeEvent* event) override {
        QMdiSubWindow::resizeEvent(event);
        if (!tree) return;
        if (tree != first_tree) {
            // A later tree handles its resize only while the tree it displaced is absent or
            // hidden.
            if (tree->prev_active && !tree->prev_active->hidden_tree()) return;
        } else if (gui_flag_backdrop) {
            if (html_view_obj) html_view_obj->layout();
            if (mdiArea()) mdiArea()->viewport()->update();
        }
        if (isMinimized() || isMaximized() || tree->hidden_tree()) return;
        // Stored as width/height, so a pane of 240 by 600 is saved as "240/600". size_tree_pane
        // reads the width back from the front of this text, so the width must stay first.
        ks_set(ks_root::current_user, "Software\\TALVEX\\ScreenSettings", "WindowSize",
               std::to_string(width()) + "/" + std::to_string(height()));
        if (tree != first_tree && first_tree && first_tree->frame()) first_tree->frame()->resize(size());
    }
    void moveEvent(QMoveEvent* event) override {
        QMdiSubWindow::moveEvent(event);
        if (tree == first_tree && gui_flag_backdrop) {
            if (html_view_obj) html_view_obj->layout();
            if (mdiArea()) mdiArea()->viewport()->update();
        }
    }
    void closeEvent(QCloseEvent* event) override {
        // Qt never closes the frame by itself: the event is ignored on every path, and the close
        // button becomes a request to the program instead.
        event->ignore();
        if (!tree || tree != active_tree) {
            gui_beep();
            return;
        }
        if (tree == first_tree) {
            if (the_gui) the_gui->frame().close();
        } else if (tree->root()) {
            tree->navigate_to(tree->root());
        }
    }
};

}  // namespace

// Out-of-range codes fall back to 1. Codes 64 to 73 have their open image ten higher, so 64 opens
// as 74 and 73 as 83, the highest code accepted. A code without a rule, such as 40, keeps one
// image and is not expandable.
void tree_images(int code, int& image, int& open_image, int& expandable) {
    if (code < 1 || code > 83) code = 1;
    image = code;
    expandable = 1;
    switch (code) {
    case 1: case 2: case 3: case 11: case 12: case 18: open_image = 0; return;
    case 15: open_image = 19; return;
    case 16: open_image = 20; return;
    case 17: open_image = 21; return;
    default: break;
    }
    if (code >= 64 && code <= 73) {
        open_image = code + 10;
        return;
    }
    open_image = code;
    expandable = 0;
}

// The character after a '&' is copied unseen, so "&&" leaves one '&': "Save && E&xit " becomes
// "Save & Exit". A lone '&' at the end is dropped. The limit counts output bytes, not input.
std::string tree_item_text(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size() && out.size() < 300; ++i) {
        if (text[i] == '&') {
            if (++i >= text.size()) break;
        }
        out += text[i];
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

menu_tree::menu_tree(QMdiArea* mdi) : mdi_(mdi) {
    // Trees form a stack through prev_active: the newest is the active one, and the destructor
    // hands active_tree back to the one below.
    prev_active = active_tree;
    active_tree = this;
    auto* f = new tree_frame;
    f->tree = this;
    f->setWidget(this);
    f->setWindowTitle("TALVEX-Ko");
    f->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The frame belongs to the tree, whose destructor releases it, so closing must not delete it.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    frame_ = f;
    if (mdi_) mdi_->addSubWindow(frame_);
    if (first_tree && first_tree != this && first_tree->frame_) {
        frame_->setGeometry(0, 0, first_tree->frame_->width(), first_tree->frame_->height());
    } else if (!first_tree) {
        first_tree = this;
        frame_->setGeometry(0, 0, TREE_WIDTH, mdi_ ? std::max(TREE_WIDTH, mdi_->viewport()->height()) : TREE_WIDTH);
    }
    // Matches hidden_, which starts true. show_tree must do the first showing, because it also
    // counts the tree in visible_trees.
    frame_->hide();
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setWindowTitle("TALVEX-Ko");
    // Qt emits these signals for changes made by code as well as by the user. Code that folds or
    // unfolds an item raises quiet_ first when the change must not be taken for a request.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { expanding(i); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) { collapsing(i); });
}

menu_tree::~menu_tree() {
    // Never lowered again: items that fold or vanish during destruction must not start a
    // navigation.
    ++quiet_;
    // The root does not pass through node_delete, so its link from nav_target is cleared here and
    // tree_node_gone is not told of it.
    if (root_) {
        delete_children(root_);
        if (root_ == nav_target) nav_target = nullptr;
        delete root_;
    }
    root_ = current_ = nullptr;
    if (active_tree == this) active_tree = prev_active;
    if (!hidden_) --visible_trees;
    if (first_tree == this) {
        first_tree = nullptr;
        frame_menu_update();  // no tree: the main frame's own menu
    }
    if (frame_) {
        // The frame lives on until the event loop handles deleteLater, so it gives up this widget
        // before the widget is gone.
        frame_->setWidget(nullptr);
        if (mdi_) mdi_->removeSubWindow(frame_);
        frame_->deleteLater();
    }
}

// The item carries its node's address as an integer in UserRole. That holds as long as an item
// never outlives its node, which is why node_delete deletes the item first. A null item, or one
// without the data, gives null.
menu_tree_node* menu_tree::node_of(QTreeWidgetItem* item) const {
    return item ? reinterpret_cast<menu_tree_node*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// An open node without children is one that open_current has marked as running, so it must not be
// started again.
bool menu_tree::runs_as_leaf(const menu_tree_node* n) const {
    return n && !n->expandable && !n->first_child && !n->open;
}

void menu_tree::set_bold(menu_tree_node* n, bool bold) {
    if (!n || !n->item) return;
    QFont f = n->item->font(0);
    f.setBold(bold);
    n->item->setFont(0, f);
}

void menu_tree::set_image(menu_tree_node* n, bool open) {
    if (!n || !n->item) return;
    int image = open ? n->open_image : n->image;
    n->item->setData(0, Qt::UserRole + 1, image);
    n->item->setIcon(0, QIcon(QPixmap::fromImage(tree_image(image))));
}

// Gives a node its item, unless it has one or is hidden. A text that ends up empty also leaves
// item null, and ensure_items then makes no items below that node.
void menu_tree::insert_item(menu_tree_node* n) {
    if (n->item || n->hidden) return;
    menu_tree_node* p = n->parent;
    // A parent that was a plain leaf becomes expandable when an item is about to be put under it.
    if (p && !p->expandable && p->item) {
        p->expandable = 1;
        p->item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    std::string text = n->caption;
    // The root is the node without a button and takes root_text_; a button with no caption gets no
    // item.
    if (text.empty()) text = n->button ? "" : root_text_;
    text = tree_item_text(text);
    if (text.empty()) return;
    auto* item = new QTreeWidgetItem;
    item->setText(0, q_text(text));
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(n)));
    item->setChildIndicatorPolicy(n->expandable ? QTreeWidgetItem::ShowIndicator
                                                : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    ++quiet_;
    if (p && p->item)
        p->item->addChild(item);
    else
        addTopLevelItem(item);
    --quiet_;
    n->item = item;
    if (n->image) set_image(n, false);
}

// Works from the root downwards, since an item needs its parent's item to hang on. Without the
// check on parent->item, a node below a hidden one would land at the top level.
void menu_tree::ensure_items(menu_tree_node* n) {
    if (!n) return;
    if (n->parent) ensure_items(n->parent);
    if (!n->item && !n->hidden && (!n->parent || n->parent->item)) insert_item(n);
}

// The new node goes under current_, so set_current must have named the option that led here before
// its buttons are shown. The root is made with the first node.
menu_tree_node* menu_tree::node_create(scr_object* button, const char* caption, int icon_code) {
    if (!root_) {
        root_ = new menu_tree_node;
        root_->tree = this;
        root_->image = 1;
        root_->open_image = 0;
        root_->expandable = 1;
        insert_item(root_);
        current_ = root_;
        set_bold(root_, true);
    }
    // A new button ends any navigation in progress and drops the click recorded for it.
    tree_expand_pending(0);
    auto* n = new menu_tree_node;
    n->tree = this;
    n->button = button;
    n->caption = caption ? caption : "";
    tree_images(icon_code, n->image, n->open_image, n->expandable);
    n->parent = current_ ? current_ : root_;
    menu_tree_node** link = &n->parent->first_child;
    // Walks to the end of the sibling list, so nodes keep the order in which their buttons were
    // created.
    while (*link) {
        n->prev = *link;
        link = &(*link)->next;
    }
    *link = n;
    uint32_t wflags = button && button->window ? button->window->flags : 0;
    // An empty caption or SW_NO_TREE on the window hides the node in any case. SO_NOT_IN_TREE on
    // the button counts only if the window lacks SW_MENU_WINDOW: window flags 0x1000 with button
    // flags 0x8000 still give a visible node.
    n->hidden = n->caption.empty() || (wflags & SW_NO_TREE) ||
                (!(wflags & SW_MENU_WINDOW) && button && (button->flags & SO_NOT_IN_TREE));
    // Items are made for the ancestors only. The node's own item waits until open_current opens
    // its parent.
    if (!n->hidden) ensure_items(n->parent);
    return n;
}

void menu_tree::delete_item(menu_tree_node* n) {
    if (!n->item) return;
    ++quiet_;
    delete n->item;  // its child items go with it
    --quiet_;
    n->item = nullptr;
}

void menu_tree::delete_children(menu_tree_node* n) {
    while (menu_tree_node* c = n->first_child) node_delete(c);
}

// Unlinks the node before anything else, so that the test for a parent without children below sees
// the list as it will be.
void menu_tree::node_delete(menu_tree_node* n) {
    if (!n) return;
    if (n == current_) current_ = n->parent;
    if (n->prev)
        n->prev->next = n->next;
    else if (n->parent)
        n->parent->first_child = n->next;
    if (n->next) n->next->prev = n->prev;
    menu_tree_node* p = n->parent;
    n->prev = n->next = nullptr;
    if (p && !p->first_child) {
        if (p->item) {
            ++quiet_;
            p->item->setExpanded(false);
            --quiet_;
        }
        // A target that has lost its last button counts as left, so the navigation ends here, but
        // its recorded click is kept for replay.
        if (nav_target == p) tree_expand_pending(1);
        if (p->hidden) delete_item(p);
        if (p == root_) set_root_text("TALVEX");
    }
    // Goes through node_delete for each child, so descendants also clear the navigation pointers
    // and are reported to tree_node_gone.
    delete_children(n);
    // Child items already went with their own nodes; forget the item before it is deleted.
    delete_item(n);
    if (n == nav_click) nav_click = nullptr;
    if (n == nav_target) tree_expand_pending(1);
    // The node is already unlinked and has no item, but its memory is still valid. A listener may
    // use the pointer to find its own entry and must not keep it.
    if (tree_node_gone) tree_node_gone(n);
    delete n;
}

// The text is stored even when there is no root yet; insert_item uses it when the root is made.
// Null counts as empty, and the text is cut to 59 bytes.
void menu_tree::set_root_text(const char* text) {
    std::string t = text ? text : "";
    if (t == "lmrmenu" || t == "LMRMENU") t = app_title;
    if (t.size() > 59) t.resize(59);
    root_text_ = t;
    if (root_ && root_->item) root_->item->setText(0, q_text(tree_item_text(t)));
}

void menu_tree::set_current(menu_tree_node* n) {
    if (current_) {
        // Leaving the target is what a navigation waits for. The click is kept, so the next
        // activate can replay it in the menu now reached.
        if (current_ == nav_target) tree_expand_pending(1);
        set_bold(current_, false);
        // An option without children that was shown as running is closed again. A node with
        // children stays unfolded.
        if (!current_->first_child && current_->open && current_->item) {
            ++quiet_;
            current_->item->setExpanded(false);
            --quiet_;
            set_image(current_, false);
            current_->open = 0;
        }
    }
    current_ = n;
    if (n && n->item) {
        set_bold(n, true);
        if (the_gui) the_gui->frame().set_item_title(tvx_text(n->item->text(0)));
    }
}

// Shows the current node as open. A node with children is unfolded; one without children toggles
// between running and closed at each call.
void menu_tree::open_current() {
    menu_tree_node* n = current_;
    if (!n || !n->item) return;
    ++quiet_;
    if (n->first_child) {
        // Child items are made at the first opening, and a child that already has one ends the
        // loop.
        for (menu_tree_node* c = n->first_child; c && !c->item; c = c->next)
            if (!c->hidden) insert_item(c);
        n->item->setExpanded(true);
        if (n->expandable) set_image(n, true);
        n->open = 1;
    } else if (!n->open) {
        n->item->setExpanded(true);
        if (n->expandable) set_image(n, true);
        n->open = 1;
    } else {
        n->item->setExpanded(false);
        if (n->expandable) set_image(n, false);
        n->open = 0;
    }
    --quiet_;
}

void menu_tree::navigate_to(menu_tree_node* n) {
    // A navigation in progress is not replaced; click_node changes its target directly when
    // needed.
    if (nav_target) return;
    nav_target = n;
    nav_deadline = tick_ms() + NAV_MS;
    nav_count = 0;
    // nav_target must be set by now, because activate pushes the first Esc code only when it finds
    // one.
    activate(0);
}

void menu_tree::click_node(menu_tree_node* n) {
    if (!n) return;
    if (nav_target) {
        // During a navigation the first click is recorded and later ones are ignored.
        if (!nav_click) {
            nav_click = n;
            // Finds the ancestor of the current node that is a sibling of n, as leaving it brings
            // back the menu that holds n. With Copy current under Files and a click on Reports
            // beside Files, the target becomes Files.
            for (menu_tree_node* a = current_; a; a = a->parent) {
                if (a->parent == n->parent) {
                    if (a != nav_target) nav_target = a;
                    break;
                }
            }
        }
        return;
    }
    if (!n->button) return;
    nav_click = nullptr;
    if (current_ && !current_->first_child && !current_->open && current_->parent == n->parent) {
        navigate_to(current_);
    } else {
        // Finding no sibling of n on the way up leaves nav_target null, as when n is a child of
        // the current node. No menu has to be left then, and the click goes ahead below.
        for (menu_tree_node* a = current_; a; a = a->parent) {
            if (a->parent == n->parent) {
                navigate_to(a);
                break;
            }
        }
    }
    // If the target is n itself, the program only goes back to its menu and n is not run again.
    // nav_target is tested anew because activate, called by navigate_to, may already have ended
    // the navigation.
    if (nav_target && nav_target != n) nav_click = n;
    if (nav_target) return;
    // The button sits in a window other than the one now taking input, so a click could not be
    // taken as a choice.
    if (n->parent == current_ && scr_input_window && n->button->window != scr_input_window) {
        gui_beep();
        focus_current();
        return;
    }
    // The button's own mouse handling turns the press and release into its selection.
    if (the_gui && n->button->control) {
        QWidget* b = the_gui->control_of(n->button);
        QPointF at(0, 0);
        // Posted, not sent, so this call returns before the option runs. Qt takes ownership of
        // posted events, hence new. The release reports NoButton because Qt gives the buttons
        // still held after the event.
        QApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
        QApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonRelease, at, b->mapToGlobal(at),
                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
}

// Called inside a wait, when its input state is set. Flag 0 brings this tree to the front, showing
// it if needed; any other value leaves it in place and calls focus_current. Then it does one
// thing: continue a navigation, replay a click or open the current node.
void menu_tree::activate(int flag) {
    if (!gui_flag_menu_tree) return;
    if (flag) {
        if (!first_tree) return;
        focus_current();
    } else {
        if (frame_) {
            if (mdi_) mdi_->setActiveSubWindow(frame_);
            if (busy_elapsed()) setFocus();
            if (hidden_) show_tree();
            else if (frame_->isMinimized()) frame_->showNormal();
        }
        active_tree = this;
        gui_status_text("", 0, 1);
        if (html_view_obj && html_view_obj->show_pending()) html_view_obj->show_view(1, 1);
    }
    if (nav_target) {
        // Gives up at the deadline, when the wait lacks IM_MOUSE_POS, or when key_state holds an
        // end reason.
        if (tick_ms() >= nav_deadline || !(input_mode & IM_MOUSE_POS) || (key_state & END_REASONS))
            tree_expand_pending(1);
        else
            key_push(ESC_CODE, 0);
        return;
    }
    if (nav_click && (input_mode & IM_BUTTONS)) {
        menu_tree_node* c = nav_click;
        // Cleared before the call, since click_node may record a new click of its own.
        nav_click = nullptr;
        c->tree->click_node(c);
    } else if (input_mode) {
        open_current();
    }
}

void menu_tree::show_tree() {
    if (!hidden_) return;
    hidden_ = false;
    ++visible_trees;
    if (frame_) {
        if (first_tree_activation && this == first_tree) first_tree_activation = 0;
        frame_->showNormal();
    }
    if (mdi_) mdi_->viewport()->update();
    // The root screen takes at least the whole default screen, with room for a scroll bar; the
    // main frame measures its size from it.
    if (scr_root) {
        if (scr_root->width_c < SCR_NOMINAL_COLS) scr_root->width_c = SCR_NOMINAL_COLS;
        if (scr_root->height_c < ROOT_MIN_ROWS) scr_root->height_c = ROOT_MIN_ROWS;
        scr_root->width = std::max<double>(scr_root->width, scr_root->width_c);
        scr_root->height = std::max<double>(scr_root->height, scr_root->height_c);
        scr_root->flags |= SW_SCROLL_BAR;
    }
    if (the_gui) {
        if (the_gui->frame().main_hidden())
            the_gui->frame().show_main();
        else
            the_gui->frame().restore_size(true);  // room for the pane beside the screens
    }
    if (html_view_obj) html_view_obj->show_view(1, 1);
}

void menu_tree::hide_tree() {
    // Together with the same test in show_tree, this keeps visible_trees right when either is
    // called twice in a row.
    if (hidden_) return;
    hidden_ = true;
    --visible_trees;
    if (frame_) frame_->hide();
    if (this == first_tree) {
        if (mdi_) mdi_->viewport()->update();
        if (html_view_obj) destroy_browser_view();
    }
}

bool menu_tree::refused() {
    if (apps_hidden) {
        gui_beep();
        restore_topmost();
        return true;
    }
    if (active_tree && active_tree != this) {
        gui_beep();
        focus_current();
        return true;
    }
    return false;
}

void menu_tree::expanding(QTreeWidgetItem* item) {
    if (quiet_) return;
    menu_tree_node* n = node_of(item);
    if (!n || refused()) return;
    // A node with children, or one already open, simply unfolds; the program is not involved.
    if (!n->first_child && !n->open) {
        ++quiet_;
        item->setExpanded(false);  // a leaf runs instead of opening
        --quiet_;
        click_node(n);
    }
}

void menu_tree::collapsing(QTreeWidgetItem* item) {
    if (quiet_) return;
    menu_tree_node* n = node_of(item);
    if (!n) return;
    if (refused()) {
        // Qt reports a collapse after it has happened, so a refusal has to unfold the item again,
        // quietly.
        ++quiet_;
        item->setExpanded(true);
        --quiet_;
        return;
    }
    if (n == root_ && first_collapse) {
        first_collapse = 0;
        ++quiet_;
        item->setExpanded(true);  // the first collapse of the root is refused
        --quiet_;
        return;
    }
    // Folding a branch is taken as a wish to leave its menu, so the program is led out with Esc
    // codes.
    if (n->first_child || n->open) navigate_to(n);
}

// Esc and Enter are handled before refused(), so they work or are swallowed without its beep. Home
// counts as Esc, and Alt+Home is swallowed. Keys not handled here go to Qt, whose unfolding comes
// back through expanding.
void menu_tree::keyPressEvent(QKeyEvent* e) {
    int key = e->key();
    if (key == Qt::Key_Escape) {
        key_push(27, e->isAutoRepeat());
        return;
    }
    menu_tree_node* sel = node_of(currentItem());
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (sel && !sel->first_child && !sel->open) click_node(sel);
        return;
    }
    if (refused()) return;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        key_fkey(vk_of_qt_key(key), 0, e->isAutoRepeat());
        return;
    }
    if (key == Qt::Key_Home) {
        if (e->modifiers() & Qt::AltModifier) return;
        key_push(27, 0);
        return;
    }
    if (key == Qt::Key_Right && runs_as_leaf(sel)) {
        click_node(sel);
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

void menu_tree::mousePressEvent(QMouseEvent* e) {
    macro_capture_cancel();  // a recording holds keys only
    QTreeWidgetItem* item = itemAt(e->position().toPoint());
    menu_tree_node* n = node_of(item);
    if (e->button() == Qt::LeftButton && runs_as_leaf(n)) {
        // Qt's own press handling is skipped for a leaf, so the item is made current by hand.
        setCurrentItem(item);
        click_node(n);
        return;
    }
    QTreeWidget::mousePressEvent(e);
}

int tree_expand_pending(int keep_click) {
    if (!keep_click) nav_click = nullptr;
    if (!nav_target) return 0;
    menu_tree_node* t = nav_target;
    // The state is cleared before the calls below, because unfolding the item emits a signal that
    // leads back into this code.
    nav_target = nullptr;
    nav_deadline = 0;
    nav_count = 0;
    // Unfolds a target the user had folded if the navigation ended while another node was current.
    // A target that is current stays folded.
    if (t->tree && t != t->tree->current() && t->first_child && t->item) t->item->setExpanded(true);
    focus_current();
    return 1;
}

int tree_nav_step() {
    if (!nav_target) return 0;
    if (tick_ms() < nav_deadline && nav_count < NAV_MAX_ESC) {
        key_push(ESC_CODE, 0);
        ++nav_count;
        return 1;
    }
    // Out of time or out of keys: the recorded click is dropped, so it cannot run later in some
    // other menu.
    tree_expand_pending(0);
    return 0;
}

menu_tree* tree_attach(qt_gui* gui) {
    the_gui = gui;
    // The constructor stores the new tree in first_tree and active_tree, so the pointer is not
    // needed here.
    if (!first_tree && gui) new menu_tree(gui->frame().mdi());
    tree_right_edge = [] {
        if (!first_tree || first_tree->hidden_tree() || !first_tree->frame()) return 0;
        return first_tree->frame()->geometry().right() + 1;
    };
    frame_menu_update();
    return first_tree;
}

void tree_detach() {
    tree_right_edge = nullptr;
    // Each destructor passes active_tree to prev_active, so the loop runs from the newest tree
    // back to the oldest.
    while (active_tree) {
        menu_tree* t = active_tree;
        delete t;
        if (active_tree == t) active_tree = nullptr;
    }
    delete first_tree;
    first_tree = nullptr;
    nav_target = nav_click = nullptr;
    nav_deadline = 0;
    nav_count = 0;
    // These flags are global, so they are reset for a later tree_attach in the same process.
    first_collapse = 1;
    first_tree_activation = 1;
    the_gui = nullptr;
    frame_menu_update();
}
