// The button pop-up menu: a hidden window's button choice offers the window's push buttons as a
// pop-up menu, titled and placed by the button that led there (the anchor).
#include "screen/gui/images.h"
#include "screen/gui/qt_gui.h"

#include "screen/gui/owner_menu.h"
#include "screen/keyq.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPushButton>

#include <algorithm>

namespace {
// A menu item whose text the item itself keeps.
struct kept_text_item : menu_icon {
    explicit kept_text_item(std::string t) : own(std::move(t)) { text = own.c_str(); }
    std::string own;
};

constexpr uint32_t B_NOT_OFFERED = 0x100000, ICON_NONE = 4;
}  // namespace

void qt_gui::popup_anchor(scr_object* o) {
    if (!o || !o->window || o->window != scr_input_window) return;
    scr_window* w = o->window;
    term_window* t = term_of(w);
    QWidget* c = o->control && o->control != t ? control_of(o) : nullptr;
    auto* button = o->kind == SK_BUTTON ? qobject_cast<QPushButton*>(c) : nullptr;
    popup_caption_ = button ? tvx_text(button->text()) : std::string();
    popup_anchor_shown_ = t && !(w->flags & SW_HIDDEN);
    if (popup_anchor_shown_ && c) {
        popup_pos_ = c->mapToGlobal(QPoint(0, 0));
        popup_pos_set_ = true;
    }
    // The menu a button leads to is a pop-up menu again, not a tree the menu bar asked for.
    clear_menu_tree_request();
}

std::vector<scr_object*> popup_buttons(const scr_window* w) {
    // Sorted by column, then row; equal keys keep the list order.
    std::vector<scr_object*> buttons;
    for (scr_object* o = w->oldest; o && buttons.size() < size_t(CMD_BUTTONS); o = o->newer)
        if (o->kind == SK_BUTTON && o->control && !(o->flags & (B_NOT_OFFERED | SO_DISABLED))) buttons.push_back(o);
    auto key = [](const scr_object* o) { return long(o->col_c) * 1000 + o->row_c; };
    std::stable_sort(buttons.begin(), buttons.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
    return buttons;
}

void qt_gui::close_popup() {
    if (!popup_) return;
    QMenu* menu = popup_;
    popup_ = nullptr;
    QObject::disconnect(menu, nullptr, frame_, nullptr);
    delete menu;
}

void qt_gui::term_popup_menu(scr_window* w, QWidget*) {
    term_window* t = term_of(w);
    if (!t) return;
    close_popup();
    // The title: the window's own, else the anchor's caption when the anchor's window was hidden
    // (it then names this window too).
    std::string title = t->title;
    if (title.empty() && !popup_anchor_shown_ && !popup_caption_.empty()) {
        title = popup_caption_;
        t->title = title;
        t->setWindowTitle(q_text(title));
        if (t->frame) t->frame->setWindowTitle(q_text(title));
    }
    popup_caption_.clear();
    auto* menu = new owner_menu(frame_, &fonts_.normal(), &graphics_);
    if (!title.empty()) {
        menu->add_item(new kept_text_item(title), 0)->setEnabled(false);
        menu->addSeparator();
    }
    menu_buttons_ = popup_buttons(w);
    for (size_t i = 0; i < menu_buttons_.size(); ++i) {
        scr_object* o = menu_buttons_[i];
        auto* item = new menu_icon;
        item->window = control_of(o);
        item->icon = o->icon ? o->icon : ICON_NONE;
        QAction* a = menu->add_item(item, int(CMD_BUTTON + i));
        a->setEnabled(!(o->flags & SO_DISPLAY_ONLY));
    }
    if (!menu_buttons_.empty()) menu->addSeparator();
    auto* back = new menu_icon;
    back->string_id = CMD_BACK;
    back->bitmap_id = BMP_BACK;
    menu->add_item(back, CMD_BACK);
    popup_ = menu;
    // A chosen item is carried out as its command; a menu closed without one leaves the
    // choice as Escape, unless the wait already has its answer.
    auto chosen = std::make_shared<bool>(false);
    QObject::connect(menu, &QMenu::triggered, frame_, [this, w, chosen](QAction* a) {
        *chosen = true;
        int id = a->data().toInt();
        if (id) command(w, nullptr, id);
    });
    QObject::connect(menu, &QMenu::aboutToHide, frame_, [this, menu, chosen] {
        QMetaObject::invokeMethod(frame_, [this, menu, chosen] {
            if (popup_ != menu) return;
            if (!*chosen && key_state == 0 && input_mode) key_push(27, 0);
        }, Qt::QueuedConnection);
    });
    QPoint at = popup_pos_set_ ? popup_pos_ : QCursor::pos();
    // Right-aligned: the menu's right edge at the position.
    menu->popup(QPoint(at.x() - menu->sizeHint().width(), at.y()));
}
