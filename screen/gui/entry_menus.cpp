// The context menus and commands of entry controls and terminal windows, and the terminal
// window's mouse and close.
#include "foundation/alarm.h"
#include "screen/app.h"
#include "screen/gui/edit_control.h"
#include "screen/gui/owner_menu.h"
#include "screen/gui/qt_gui.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/scrctl.h"
#include "screen/shell.h"
#include "screen/state.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

// ---- context menus and commands

bool qt_gui::command_enabled(scr_window* w, scr_object* src, int id) const {
    // The null test on w matters: with no input window at all, a null w would otherwise compare
    // equal and pass.
    bool input = w && w == scr_input_window;
    bool wait = input_mode != 0;
    bool entry = input_mode & IM_EDIT;
    // Cut and Paste need the entry to hold the window's focus, while Copy further down also
    // accepts an unfocused entry or a plain text.
    bool current = src && w && w->focus == src;
    switch (id) {
    case CMD_CUT: case CMD_PASTE:
        return input && entry && current && src->kind == SK_ENTRY;
    case CMD_FINISH: case CMD_HELP:
        return input && entry;
    case CMD_COPY:
        return input && wait && src && (src->kind == SK_ENTRY || src->kind == SK_TEXT);
    case CMD_CANCEL: case CMD_BACK:
        return input && wait;
    case CMD_CLOSE: case CMD_COPY_CLICKED:
        return true;
    default:
        // A button id is CMD_BUTTON plus an index into menu_buttons_, the list term_menu filled
        // last, so CMD_BUTTON + 2 means its third button. The size test here is what lets command
        // index that list without a check of its own.
        if (id >= CMD_BUTTON && id < CMD_BUTTON + CMD_BUTTONS) {
            size_t i = size_t(id - CMD_BUTTON);
            return input && (input_mode & IM_BUTTONS) && i < menu_buttons_.size() &&
                   !(menu_buttons_[i]->flags & SO_DISPLAY_ONLY);
        }
        return false;
    }
}

// A fixed command item, its text that of the command.
static QAction* add_item(owner_menu* menu, int id, bool enabled) {
    // The id serves twice: as string_id it picks the text, and as the action's data it comes back
    // to command when the item is chosen.
    auto* item = new menu_icon;
    item->string_id = id;
    QAction* a = menu->add_item(item, id);
    a->setEnabled(enabled);
    return a;
}

// Builds the menu of one entry field, which must not be null. Commands that can't run now are
// greyed rather than left out, so the layout stays the same. The caller owns the result; run_menu
// deletes the one it is given.
QMenu* qt_gui::edit_menu(scr_object* field) {
    auto* menu = new owner_menu(control_of(field), &fonts_.normal(), &graphics_);
    scr_window* w = field->window;
    add_item(menu, CMD_CUT, command_enabled(w, field, CMD_CUT));
    add_item(menu, CMD_COPY, command_enabled(w, field, CMD_COPY));
    add_item(menu, CMD_PASTE, command_enabled(w, field, CMD_PASTE));
    menu->addSeparator();
    add_item(menu, CMD_HELP, command_enabled(w, field, CMD_HELP));
    menu->addSeparator();
    add_item(menu, CMD_FINISH, command_enabled(w, field, CMD_FINISH));
    add_item(menu, CMD_CANCEL, command_enabled(w, field, CMD_CANCEL));
    return menu;
}

// Builds the terminal window's menu and, as a side effect, replaces menu_buttons_, so button ids
// from an earlier menu no longer hold. A null source leaves out Copy. The caller deletes the menu.
QMenu* qt_gui::term_menu(scr_window* w, scr_object* source) {
    auto* menu = new owner_menu(term_of(w), &fonts_.normal(), &graphics_);
    if (source) {
        add_item(menu, CMD_COPY, command_enabled(w, source, CMD_COPY));
        menu->addSeparator();
    }
    // The window's push buttons while a button choice runs.
    menu_buttons_.clear();
    if (input_mode & IM_BUTTONS) {
        // Buttons are listed from oldest to newest, and the walk stops at CMD_BUTTONS entries so
        // that no id runs past the range command accepts.
        for (scr_object* o = w->oldest; o && menu_buttons_.size() < size_t(CMD_BUTTONS); o = o->newer) {
            if (o->kind != SK_BUTTON || !o->control || (o->flags & (SO_BUTTON_ALWAYS | SO_DISABLED))) continue;
            QString caption = static_cast<QPushButton*>(control_of(o))->text();
            auto* item = new menu_icon;
            // An item without text would be blank, so a button with no caption gets a fixed word;
            // otherwise the item refers to the button's own control.
            if (caption.isEmpty()) item->text = "Button";
            else item->window = control_of(o);
            // The id uses the list's size before the button is appended: the first gets CMD_BUTTON
            // + 0 and then lands at index 0. Appending first would shift each id by one.
            QAction* a = menu->add_item(item, int(CMD_BUTTON + menu_buttons_.size()));
            a->setEnabled(!(o->flags & SO_DISPLAY_ONLY));
            menu_buttons_.push_back(o);
        }
        if (!menu_buttons_.empty()) menu->addSeparator();
    }
    if (input_mode & IM_EDIT) {
        add_item(menu, CMD_FINISH, command_enabled(w, source, CMD_FINISH));
        add_item(menu, CMD_CANCEL, command_enabled(w, source, CMD_CANCEL));
    } else {
        add_item(menu, CMD_CLOSE, true);
    }
    return menu;
}

// Runs a command chosen from a menu or asked for directly. The enabling rules are tested again
// here, since the input state may have changed after the items were built. False means refused;
// true means the command was accepted, even if, as with Cut on a source without an edit control,
// nothing was done.
bool qt_gui::command(scr_window* w, scr_object* src, int id) {
    if (!command_enabled(w, src, id)) {
        beep();
        return false;
    }
    QWidget* e = src && is_edit(control_of(src)) ? control_of(src) : nullptr;
    // The entry's kind travels with the Finish and Help keys; any other source sends 0.
    int kind = src && src->kind == SK_ENTRY ? sobj_key_kind(src) : 0;
    switch (id) {
    case CMD_CANCEL: case CMD_BACK: key_push(27, 0); break;
    case CMD_FINISH: key_fkey(vk_f(4), kind, 0); break;
    case CMD_HELP: key_fkey(vk_f(1), kind, 0); break;
    case CMD_CUT:
        if (e) edit_cut(e);
        break;
    case CMD_COPY:
        if (e) {
            // With nothing selected, Copy takes the whole field, and the field is left selected.
            if (!edit_has_selection(e)) edit_select_all(e);
            edit_copy(e);
        } else if (src) {
            QGuiApplication::clipboard()->setText(q_text(painted_text(src)));
        }
        break;
    case CMD_PASTE: paste_replay(src); break;
    case CMD_COPY_CLICKED: arm_click_copy(); break;
    case CMD_CLOSE:
        if (auto* t = term_of(w)) t->close();
        break;
    default:
        if (id < CMD_BUTTON || id >= CMD_BUTTON + CMD_BUTTONS) return false;
        button_press(menu_buttons_[size_t(id - CMD_BUTTON)]);
        button_release(menu_buttons_[size_t(id - CMD_BUTTON)]);
    }
    return true;
}

// ---- the terminal window's mouse and close

static scr_object* text_at(scr_window* w, const qt_gui& gui, QPoint p) {
    // The search runs from newest to oldest, so where texts overlap the newest wins. The rectangle
    // is widened by one pixel to the right and below: a text covering x 10 to 29 also answers at
    // 30.
    for (scr_object* o = w->newest; o; o = o->older)
        if (o->kind == SK_TEXT && o->control == w->term && gui.object_rect(o).adjusted(0, 0, 1, 1).contains(p)) return o;
    return nullptr;
}

void term_window::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    QPoint p = event->position().toPoint();
    // A review gets the double click first; if it takes it, no text is looked for.
    if (gui_.review_click(window_, p, true)) return;
    const cell_metrics& m = gui_.metrics();
    for (scr_object* o = window_->newest; o; o = o->older) {
        if (o->kind != SK_TEXT || o->control != window_->term || !gui_.object_rect(o).adjusted(0, 0, 1, 1).contains(p))
            continue;
        // Pixels become cells by whole division, offset by the window's origin: with cells 16
        // high, y = 40 gives row_c + 2. The position is stored before the key is queued, so it is
        // in place when the key is read.
        mouse_row = window_->row_c + p.y() / m.cell_h();
        mouse_col = window_->col_c + p.x() / m.cell_w();
        mouse_obj_id = 0;
        key_push(KEY_TEXT_DBLCLICK, 0);
        if (!(input_mode & IM_MOUSE_POS)) dblclick_pending = 1;
    }
}

void term_window::wheelEvent(QWheelEvent* event) {
    // Accepted before any test, so that Qt doesn't pass an unused wheel turn on to the parent
    // widget.
    event->accept();
    if (input_mode & IM_EDIT) return;
    int delta = event->angleDelta().y();
    if (delta == 0) return;
    QPoint p = event->position().toPoint();
    int code = 0;
    // Stops at the newest review or grid under the pointer, its rectangle enlarged by extra_w and
    // extra_h.
    for (scr_object* o = window_->newest; o && !code; o = o->older) {
        if (o->kind != SK_REVIEW && o->kind != SK_GRID) continue;
        if (!gui_.object_rect(o).adjusted(0, 0, extra_w, extra_h).contains(p)) continue;
        // Such windows get a wheel key along with the object's id and a direction, 1 for up and 2
        // for down; others see the wheel as arrow keys.
        if (window_->flags & SW_SCROLLS_WHOLE) {
            code = KEY_WHEEL;
            mouse_obj_id = int32_t(o->id);
            wheel_dir = delta > 0 ? 1 : 2;
        } else {
            code = delta > 0 ? KEY_UP : KEY_DOWN;
        }
    }
    // Away from a review or grid, the wheel moves sideways through a running button choice.
    if (!code && (input_mode & IM_BUTTONS)) code = delta > 0 ? KEY_LEFT : KEY_RIGHT;
    if (!code) return;
    for (int i = wheel_steps(delta); i > 0; --i) key_push(code, 0);
}

// Takes over the menu and deletes it whether or not something was chosen; exec returns null when
// the user dismisses it.
void qt_gui::run_menu(QMenu* menu, const QPoint& at, scr_window* window, scr_object* source) {
    if (QAction* chosen = menu->exec(at)) command(window, source, chosen->data().toInt());
    delete menu;
}

void term_window::contextMenuEvent(QContextMenuEvent* event) {
    if (window_ != scr_input_window) return;
    cancel_macro_capture();
    QMenu* menu = gui_.term_menu(window_, text_at(window_, gui_, event->pos()));
    // The text is looked up again after exec, because events are handled while the menu is open
    // and the object found earlier may be gone.
    if (QAction* chosen = menu->exec(event->globalPos())) gui_.command(window_, text_at(window_, gui_, event->pos()), chosen->data().toInt());
    delete menu;
}

void term_window::closeEvent(QCloseEvent* event) {
    // Qt is never allowed to close the widget itself. A window flagged hidden is only hidden,
    // through its frame if it has one; the input window turns the close into an interrupt, and any
    // other window beeps.
    event->ignore();
    if (window_->flags & SW_HIDDEN) {
        if (frame) frame->hide();
        else hide();
    } else if (window_ == scr_input_window) {
        // Asks the waiting program to leave this window.
        key_interrupt();
        window_->flags |= SW_CLOSE_REQUESTED;
        interrupt_state = -1;
        scr_quiet = 1;
        // The handler is set before the five-second alarm starts, so the alarm can't go off
        // without it.
        alarm_handler(scr_clear_alarm);
        alarm_seconds(5);
    } else {
        scr_beep();
    }
}
