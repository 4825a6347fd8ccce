// Field entry in an entry control, the caret and the push buttons (the context menus and the
// terminal window's mouse: entry_menus.cpp).
#include "foundation/alarm.h"
#include "screen/app.h"
#include "screen/gui/cp1252.h"
#include "screen/gui/edit_control.h"
#include "screen/gui/lookup_button.h"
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
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// End reasons of a wait (the key state word).
constexpr uint32_t ER_CLICKED = 1, ER_ENDED = 2, ER_KEY = 8, ER_FOCUS = 0x10, ER_REVIEW = 0x20,
                   ER_NESTED = 0x8000;
constexpr uint32_t ENTRY_MODE = IM_EDIT | IM_MOUSE_POS | IM_CONTROL;
// A field left by the first of these keeps its text; the second makes edit_field return -1.
constexpr uint32_t OK_BUTTON = 0x7F000001, CANCEL_BUTTON = 0x7F000002;

bool one_row(const scr_object* o) { return o->height_c <= 1; }
scr_object* object_of(QObject* widget) {
    // The screen object travels with its widget as a dynamic property. A widget without it gives
    // null, and the filter then lets the event through.
    return static_cast<scr_object*>(widget->property("tvx_object").value<void*>());
}

// Stores an object's place on the screen and its id as the clicked object.
void clicked_object(const scr_object* o) {
    mouse_row = int32_t(o->window->row + o->row);
    mouse_col = int32_t(o->window->col + o->col);
    mouse_obj_id = int32_t(o->id);
}

class entry_filter : public QObject {
public:
    explicit entry_filter(qt_gui& gui) : gui_(gui) {}
    bool eventFilter(QObject* target, QEvent* event) override {
        scr_object* o = object_of(target);
        return o && gui_.entry_event(o, event);
    }

private:
    qt_gui& gui_;
};
}  // namespace

QObject* make_entry_filter(qt_gui& gui) { return new entry_filter(gui); }

// Rounds up to whole notches of 120 and drops the sign: 30 gives 1, 121 gives 2, 600 is held at 4
// and 0 stays 0.
int wheel_steps(int delta) { return std::min(4, (std::abs(delta) + 119) / 120); }

bool middle_click_enter(const QMouseEvent* event) {
    // Refused while another button is held down as well.
    if (event->button() != Qt::MiddleButton || event->buttons() != Qt::MiddleButton) return false;
    if (!(input_mode & (IM_EDIT | IM_MOUSE_POS))) return false;
    key_push('\r', 0);
    return true;
}

// ---- field entry

void qt_gui::type_into(QWidget* e, int c) {
    // Codes that match no branch are dropped. A line end needs room for two characters and a tab
    // for one: at 9 of 10 characters a tab is inserted, but Enter beeps.
    if (c == 8) {
        edit_backspace(e);
    } else if ((c == 13 || c == 9) && dynamic_cast<multi_edit*>(e)) {
        // Only a field of several rows gets here with them: they are its text.
        if (edit_has_selection(e) || edit_length(e) + (c == 13 ? 2 : 1) <= edit_max_length(e))
            edit_insert(e, c == 13 ? "\n" : "\t");
        else
            beep();
    } else if (c >= 32 && c < 256) {
        // A full field still accepts a character over a selection, since it replaces what is
        // selected.
        if (edit_has_selection(e) || edit_length(e) < edit_max_length(e))
            edit_insert(e, QString(QChar(char16_t(cp1252_to_ucs((unsigned char)c)))));
        else
            beep();
    }
}

void qt_gui::type_picked(scr_object* o, const std::string& text) {
    QWidget* e = control_of(o);
    if (!is_edit(e)) return;
    // With everything selected, the first character typed replaces the old text and the rest
    // follow it, each under the length limit.
    edit_select_all(e);
    for (unsigned char c : text) type_into(e, c);
    // Ends the wait in edit_field as Enter would, so the picked text is taken as the result.
    key_state |= ER_ENDED;
}

bool qt_gui::entry_key(scr_object* o, int c, Qt::KeyboardModifiers mods) {
    if (c == 27) {
        key_push(27, 0);  // ends the entry as -1
        return true;
    }
    // True means the key was used up here; false tells the caller to type it. Fields of several
    // rows stop here, so that Enter and Tab reach them as text.
    if (!one_row(o)) return false;
    if (c == 9 && (mods & Qt::ShiftModifier)) {
        key_push(KEY_BACKTAB, 0);
        return true;
    }
    if (c == 9 || c == 13) {
        key_state |= ER_ENDED;
        return true;
    }
    return false;
}

// Types the pasted text still pending; a line end in a one-row field ends the field.
void qt_gui::replay_pending(QWidget* e, bool row) {
    while (paste_at_ < paste_.size()) {
        // The position moves on before the line end is tested, so the next field starts behind it.
        // Pasting "AB\nCD" puts AB in this field and ends it, and CD waits for the next
        // edit_field.
        unsigned char c = (unsigned char)paste_[paste_at_++];
        if (row && (c == '\n' || c == '\t')) {
            key_state |= ER_ENDED;
            break;
        }
        if (c >= 32) type_into(e, c);
        else if (!row && (c == '\n' || c == '\t')) edit_insert(e, QString(QChar(c)));  // kept as text
    }
    // Text left over stays pending; only a fully used paste is cleared.
    if (paste_at_ >= paste_.size()) paste_.clear(), paste_at_ = 0;
}

void qt_gui::paste_replay(scr_object* o) {
    // The rest of an earlier paste is dropped even if the clipboard turns out to be empty.
    paste_.clear();
    paste_at_ = 0;
    QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return;
    paste_ = tvx_text(text);
    // Leaves LF as the one line end, for replay_pending and check_input alike.
    paste_.erase(std::remove(paste_.begin(), paste_.end(), '\r'), paste_.end());
    if (is_edit(control_of(o))) replay_pending(control_of(o), one_row(o));
}

int qt_gui::edit_field(scr_object* o, char* buffer, int length, int options) {
    QWidget* e = control_of(o);
    term_window* t = o->window ? term_of(o->window) : nullptr;
    if (!is_edit(e) || !t) return -1;
    scr_window* w = o->window;
    show_hidden(w, true);  // entry in a hidden window shows it
    if (t->frame) t->frame->show();
    t->show();
    if (scr_input_window != w) gui_set_input_window(w, 0);
    // The field stays open for typing after this entry, as the flag is not set again.
    if (o->flags & SO_DISPLAY_ONLY) {
        o->flags &= ~SO_DISPLAY_ONLY;
        edit_set_read_only(e, false);
    }
    scr_object* before = w->focus;
    // The focus must change before the colours are applied, because the colours of a one-row field
    // depend on it.
    w->focus = o;
    if (before && before != o && before->control) apply_colours(before);
    apply_colours(o);
    e->setFocus();
    input_mode = ENTRY_MODE;
    // Cleared after the focus has moved, so an end reason raised on the way does not end the new
    // entry.
    key_state = 0;
    // The starting text is what the field shows.
    std::string start = one_row(o) ? tvx_text(edit_text(e)) : std::string();
    // The starting text is read before this, because a QLineEdit cuts text longer than its new
    // maximum. A length of zero or less counts as 1.
    edit_set_max_length(e, length > 0 ? length : 1);
    // A selected starting text is replaced by the first key typed; bit 0x10 puts the caret at its
    // end instead.
    if (!start.empty() && !(options & 0x10)) edit_select_all(e);
    else edit_to_end(e);
    // Goes on with a paste that ended the field before. If it ends this one too, the keys typed
    // ahead stay in the ring for later.
    replay_pending(e, one_row(o));
    // Keys typed ahead.
    while (key_ring_read != key_ring_write && key_state == 0) {
        int k = key_ring[key_ring_read];
        // A negative code is a special key. It stays in the ring, to be fetched by key_get once
        // the wait is over.
        if (k < 0) {
            key_state |= ER_KEY;
            break;
        }
        key_ring_read = (key_ring_read + 1) % KEY_RING_SLOTS;
        if (k == 0) k = 13;
        // The ring holds no modifiers, so Shift is read from the keyboard at this moment.
        if (!entry_key(o, k, (k == 9 && gui_key_held(VK_SHIFT)) ? Qt::ShiftModifier : Qt::NoModifier)) type_into(e, k);
    }
    field_button_create(*this, o);
    // Remembered for the wheel handler, which then sends up and down keys instead of changing
    // fields.
    keep_default_ = options & 0x20;
    // Each wait takes a number of its own. If a wait started from within app_pump raises the
    // count, this one sees the difference and ends as interrupted.
    uint32_t mine = ++key_wait_count;
    while (key_state == 0) {
        active_edit_ = o;
        if (!app_pump()) {
            active_edit_ = nullptr;
            input_mode = 0;
            field_button_delete();
            return -1;
        }
        if (key_wait_count != mine) {
            key_state |= ER_NESTED;
        } else {
            if (scr_input_window != w) gui_set_input_window(w, 0);
            // Set anew after each round, as a handler run by the pump may have changed it.
            input_mode = ENTRY_MODE;
        }
    }
    input_mode = 0;
    active_edit_ = nullptr;
    // Forgets how the last entry ended, so end_key reports on this one.
    end_.clear();
    field_button_delete();
    uint32_t reason = key_state;
    key_state = 0;
    // An interrupted entry leaves the window's focus as it is and stores no text.
    if (reason & ER_NESTED) return KEY_INTERRUPTED;
    // The focus may have moved to another object during the wait; that object tells what was
    // clicked. It is read before the focus is cleared, which gives the field its normal colours
    // back.
    scr_object* c = w->focus;
    w->focus = nullptr;
    apply_colours(o);
    if (c && c != o && c->control) apply_colours(c);
    t->setFocus();
    if (reason & ER_REVIEW) return KEY_BUTTON;
    auto restore = [&] {
        // Only a one-row field is put back, as no starting text was kept for several rows.
        if (one_row(o)) edit_set_text(e, q_text(start));
    };
    int k = 0;
    if ((reason & (ER_CLICKED | ER_FOCUS)) && c && c != o) {
        clicked_object(c);
        k = c->kind == SK_BUTTON ? KEY_BUTTON : KEY_MOUSE_POS;
        // Leaving by a click on another object discards the changes and leaves the buffer
        // unwritten, unless the window keeps edits or the OK button was clicked.
        if (!(w->flags & SW_KEEPS_EDITS) && !(k == KEY_BUTTON && c->id == OK_BUTTON)) {
            edit_deselect(e);
            restore();
            return k;
        }
    }
    edit_deselect(e);
    if (reason & ER_KEY) {
        k = key_get();
        key_state = 0;
        // The rule for the key decides: one result puts the old text back, and any result but
        // EDIT_END_TEXT returns the key without storing text.
        int rule = gui_edit_end_rule(k, w->flags);
        if (rule == EDIT_END_RESTORE) restore();
        if (rule != EDIT_END_TEXT) return k;
    }
    std::string text = tvx_text(edit_text(e));
    int n = gui_edit_result(start.data(), start.size(), text.data(), text.size(), length, options, k, buffer);
    // A plain end returns n as it is. With a key or click, n of 0 returns that code, and any other
    // n is returned while the way out is kept for end_key.
    if (k == 0) return n;
    if (n == 0) return k;
    if (k == KEY_BUTTON) {
        // This comes after gui_edit_result was given the buffer, but the caller still gets -1.
        if (c && c->id == CANCEL_BUTTON) return -1;
        end_.move = c && c->id == OK_BUTTON ? MOVE_BY_OK : MOVE_BY_BUTTON;
    } else {
        end_.by_key(k);
    }
    return n;
}

int qt_gui::end_key(int* fkey) { return end_.get(fkey); }

// A field takes the focus (a click, or the focus moving on its own).
void qt_gui::focus_in(scr_object* o) {
    scr_window* w = o->window;
    scr_object* c = w->focus;
    // Nothing changes when the object already has the focus in the window that takes input.
    if (c == o && (!scr_input_window || scr_input_window == w)) return;
    // Another window is taking input, so the keyboard focus goes back to its current control.
    if (scr_input_window && scr_input_window != w) {
        scr_object* f = scr_input_window->focus;
        if (f && f->control && f->control != scr_input_window->term) control_of(f)->setFocus();
        return;
    }
    // 1 lets the focus move, 0 refuses with a beep or a key, and -1 refuses silently.
    int d = 1;
    if (c && (c->flags & SO_DATA)) {
        // From a data field, the focus may go to a review row, is silently refused to other data
        // and is refused aloud elsewhere.
        d = (o->flags & SO_REVIEW_ROW) ? 1 : (o->flags & SO_DATA) ? -1 : 0;
    } else if (c && (o->flags & SO_DATA)) {
        if (o->flags & SO_REVIEW_ROW) d = 0;
        else key_state |= ER_REVIEW, d = -1;
    }
    // A wait that is not field entry, such as the button choice, keeps the focus where it is.
    if (d == 1 && input_mode && !(input_mode & IM_EDIT)) d = 0;
    if (d <= 0) {
        clicked_object(o);
        // Qt has already moved the keyboard focus by now, so a refusal has to hand it back.
        if (c && c->control && c->control != w->term) control_of(c)->setFocus();
        else if (auto* t = term_of(w)) t->setFocus();
        if (d == 0) {
            if (input_mode & IM_EDIT) beep();
            else key_push((w->flags & SW_ASKS_BUTTON_KEY) ? -32 : KEY_BUTTON, 0);
        }
        return;
    }
    // The new focus and the end reason go together: edit_field wakes up and finds an object other
    // than its own.
    w->focus = o;
    key_state |= ER_FOCUS;
}

void cancel_macro_capture() {
    if (macro_capturing) shell_calls.macro_capture_cancel();
}

bool qt_gui::entry_event(scr_object* o, QEvent* event) {
    auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
    if (o->kind == SK_BUTTON) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonDblClick:
            // The menu tree clicks a button at its corner: that click is not the user's.
            if (mouse()->position().toPoint() != QPoint(0, 0)) cancel_macro_capture();
            // An armed copy uses up the click, so the button is not pressed.
            if (mouse()->button() == Qt::LeftButton && copy_armed_) return clip_copy_text(o, true), true;
            if (mouse()->button() == Qt::LeftButton) button_press(o);
            // True keeps the left button from QPushButton itself; pressing and releasing are
            // handled here.
            return mouse()->button() == Qt::LeftButton;
        case QEvent::MouseButtonRelease:
            if (mouse()->button() == Qt::LeftButton && flashed_) clip_copy_end();
            if (mouse()->button() == Qt::LeftButton) button_release(o);
            return mouse()->button() == Qt::LeftButton;
        case QEvent::ContextMenu: {
            cancel_macro_capture();
            run_menu(term_menu(o->window, nullptr), static_cast<QContextMenuEvent*>(event)->globalPos(), o->window,
                     nullptr);
            return true;
        }
        default:
            return false;
        }
    }
    if (o->kind == SK_CHECK || o->kind == SK_RADIO) {
        // True only for the box or radio button whose entry is now being waited for.
        bool current = o->window->focus == o && (input_mode & IM_EDIT);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            cancel_macro_capture();
            if (mouse()->button() != Qt::LeftButton) return false;
            // Release counts as a click only if the same wait is still running. A press that ended
            // another field's entry thus does not also answer the box entered next.
            press_wait_ = key_wait_count;
            focus_in(o);
            return true;  // the control never toggles itself
        case QEvent::MouseButtonRelease:
            if (mouse()->button() != Qt::LeftButton) return false;
            if (flashed_) clip_copy_end();
            if (current && press_wait_ == key_wait_count &&
                static_cast<QWidget*>(control_of(o))->rect().contains(mouse()->position().toPoint()))
                key_state |= ER_CLICKED;
            return true;
        case QEvent::MouseButtonDblClick:
            if (current) key_state |= ER_CLICKED;
            return true;
        case QEvent::FocusIn: {
            auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus set by the program has another reason and is ignored, so the setFocus calls in
            // the entry functions do not end their own waits.
            if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                focus_in(o);
            return false;
        }
        default:
            return false;
        }
    }
    bool entry = active_edit_ == o && (input_mode & IM_EDIT);
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            focus_in(o);
        return false;
    }
    case QEvent::Wheel: {
        // Outside entry the wheel is swallowed. During it, wheel up goes back a field and wheel
        // down ends this one, unless keep_default_ asks for arrow keys.
        if (!entry) return true;
        int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta == 0) return true;
        if (keep_default_) key_push(delta < 0 ? KEY_DOWN : KEY_UP, 0);
        else if (delta > 0) key_push(KEY_BACKTAB, 0);
        else key_state |= ER_ENDED;
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && flashed_) clip_copy_end();
        return false;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && copy_armed_) {
            clip_copy_text(o, true);
            return true;
        }
        // A middle click ends the field like Enter.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && entry) key_state |= ER_ENDED;
        return false;
    case QEvent::ContextMenu: {
        // Other windows' fields show no menu, and the event is used up.
        if (o->window != scr_input_window) return true;
        if (!entry) cancel_macro_capture();  // the window's menu, not the field's editing menu
        run_menu(entry ? edit_menu(o) : term_menu(o->window, o), static_cast<QContextMenuEvent*>(event)->globalPos(),
                 o->window, o);
        return true;
    }
    default:
        return false;
    }
}

// ---- the caret

void qt_gui::caret(scr_window* w, int op, int row, int col) {
    term_window* t = w ? term_of(w) : caret_owner_;
    if (op == 0) {
        // Removes the caret wherever it is, whichever window was passed.
        if (caret_owner_) {
            delete caret_owner_->caret_widget;
            caret_owner_->caret_widget = nullptr;
            caret_owner_->caret_on = false;
        }
        caret_owner_ = nullptr;
        return;
    }
    if (!t) return;
    w = t->window();
    auto show = [&] {
        // One terminal has the caret at a time, so the former owner's widget is deleted before the
        // new owner gets one.
        if (caret_owner_ && caret_owner_ != t) {
            delete caret_owner_->caret_widget;
            caret_owner_->caret_widget = nullptr;
        }
        caret_owner_ = t;
        if (!t->caret_widget) {
            t->caret_widget = new QWidget(t);
            // Clicks on the caret must reach the terminal beneath it.
            t->caret_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            t->caret_widget->setAutoFillBackground(true);
            QPalette pal = t->caret_widget->palette();
            pal.setColor(QPalette::Window, Qt::black);
            t->caret_widget->setPalette(pal);
        }
        t->caret_widget->resize(metrics_.cell_w(), metrics_.cell_h());
        t->caret_widget->move(0, 0);
        t->caret_widget->show();
        t->caret_on = true;
        t->caret_row = t->caret_col = -1;
    };
    if (op == 1) {
        show();
        row = col = 0;
    }
    int old_row = t->caret_row, old_col = t->caret_col;
    // Row and column are checked separately, and one out of range keeps its old value: row -1 with
    // column 5 moves only the column.
    if (row >= 0 && row < w->height_c) t->caret_row = row;
    if (col >= 0 && col < w->width_c) t->caret_col = col;
    if (caret_owner_ == t && old_row > 0 && old_col > 0)
        t->update(old_col * metrics_.cell_w(), old_row * metrics_.cell_h(), metrics_.cell_w(), metrics_.cell_h());
    // Taking over the caret resets its position to -1, so the place asked for is set again
    // afterwards.
    if (caret_owner_ != t) show(), t->caret_row = std::max(0, row), t->caret_col = std::max(0, col);
    t->caret_widget->move(std::max(0, t->caret_col) * metrics_.cell_w(), std::max(0, t->caret_row) * metrics_.cell_h());
}

// ---- push buttons and the button choice

namespace {
constexpr uint32_t B_FOCUS = SO_FOCUS_LOOK, B_PRESSED = SO_CHOSEN, B_DEFAULT = SO_CURRENT, B_STATE = SO_BUTTON_STATE,
                   B_ALWAYS = SO_BUTTON_ALWAYS;
// Without IM_EDIT, focus_in refuses to move the focus during the choice and pushes a key instead.
constexpr uint32_t CHOICE_MODE = IM_BUTTONS | IM_CHARS | IM_MOUSE_POS;
}  // namespace

// The button takes the focus: the one that showed the state so far loses it.
static void button_focus(qt_gui& gui, scr_object* b) {
    scr_window* w = b->window;
    // The window's focus is tried first, then any button still showing a state, and last the plain
    // focus, whatever its kind.
    scr_object* had = (w->focus && (w->focus->flags & B_STATE)) ? w->focus : nullptr;
    for (scr_object* o = w->oldest; o && !had; o = o->newer)
        if (o->kind == SK_BUTTON && (o->flags & B_STATE)) had = o;
    if (!had) had = w->focus;
    if (had && had != b) {
        had->flags &= ~B_STATE;
        if (had->kind == SK_BUTTON && had->control) gui.apply_colours(had), gui.control_of(had)->update();
    }
    b->flags |= B_FOCUS;
    w->focus = b;
    gui.apply_colours(b);
}

void qt_gui::button_press(scr_object* b) {
    scr_window* w = b->window;
    // When no choice is running, a wait for characters receives the button's place as a mouse
    // position with object id 0; otherwise it beeps. Buttons with B_ALWAYS skip this test.
    if (!(input_mode & IM_BUTTONS) && !(b->flags & B_ALWAYS)) {
        if (input_mode & IM_CHARS) {
            mouse_row = int32_t(w->row + b->row);
            mouse_col = int32_t(w->col + b->col);
            mouse_obj_id = 0;
            key_push(KEY_MOUSE_POS, 0);
        } else {
            beep();
        }
        return;
    }
    if (scr_input_window && scr_input_window != w) {
        scr_object* f = scr_input_window->focus;
        if (f && f->control && f->control != scr_input_window->term) control_of(f)->setFocus();
        return;
    }
    if (b->flags & SO_DISPLAY_ONLY) return;
    b->flags |= B_PRESSED;
    // The event filter keeps the press from the widget, so its pressed look has to be set by hand.
    if (auto* pb = qobject_cast<QPushButton*>(control_of(b))) pb->setDown(true);
    button_focus(*this, b);
}

void qt_gui::button_release(scr_object* b) {
    if (auto* pb = qobject_cast<QPushButton*>(control_of(b))) pb->setDown(false);
    // Only a press that was accepted counts, and only if the button still has the focus. The wait
    // ends here and not at the press.
    if (b->window->focus == b && (b->flags & B_PRESSED)) {
        b->flags &= ~B_FOCUS;
        key_state |= ER_CLICKED;
    }
}

int qt_gui::get_key(scr_window* w, int id) {
    // Pasted text is meant for fields, so what is left of it is dropped before a button choice.
    paste_.clear(), paste_at_ = 0;
    if (!w) return -1;
    term_window* t = term_of(w);
    if (!t) return -1;
    show_hidden(w, false);  // a menu window stays hidden
    if (!(w->flags & SW_HIDDEN)) {
        if (t->frame) t->frame->show();
        t->show();
    }
    if (scr_input_window != w) gui_set_input_window(w, 0);
    // A button that has the focus already wins over the id asked for.
    scr_object* chosen = w->focus && w->focus->kind == SK_BUTTON ? w->focus : nullptr;
    if (!chosen) {
        for (scr_object* o = w->oldest; o; o = o->newer) {
            if (o->kind != SK_BUTTON) continue;
            // A matching id wins, then a default button, then the first button with a control.
            // Given buttons 3, 5 (default) and 7, id 7 chooses 7, while ids 9 and 0 both choose 5.
            if (id && o->id == uint32_t(id)) {
                chosen = o;
                break;
            }
            if (o->flags & B_DEFAULT) {
                chosen = o;
                if (!id) break;
            } else if (!chosen && o->control) {
                chosen = o;
            }
        }
        if (!chosen) return gui_activate(w);
        w->focus = chosen;
        chosen->flags |= B_FOCUS | B_DEFAULT;
    }
    // Leaves the chosen button as the only one in the window showing a state.
    for (scr_object* o = w->oldest; o; o = o->newer)
        if (o != chosen && o->kind == SK_BUTTON && (o->flags & B_STATE)) {
            o->flags &= ~B_STATE;
            if (o->control) apply_colours(o), control_of(o)->update();
        }
    if (!(w->flags & SW_HIDDEN)) {
        chosen->flags &= ~B_PRESSED;
        if (chosen->control) apply_colours(chosen), control_of(chosen)->update();
        t->setFocus();
    }
    // A key typed ahead is the answer at once, without a wait.
    if (key_ring_read != key_ring_write) return key_get();
    input_mode = CHOICE_MODE;
    key_state = 0;
    if (chosen->help && !(w->flags & SW_HIDDEN)) status_text(chosen->help, 0, 0);
    // A hidden window's buttons are offered as a pop-up menu.
    if ((w->flags & SW_HIDDEN) && !button_in_tree(chosen)) term_popup_menu(w, control_of(chosen));
    uint32_t mine = ++key_wait_count;
    while (key_state == 0) {
        if (!app_pump()) {
            input_mode = 0;
            close_popup();
            return -1;
        }
        if (key_wait_count != mine) key_state |= ER_NESTED;
        else input_mode = CHOICE_MODE;
    }
    input_mode = 0;
    close_popup();
    uint32_t reason = key_state;
    key_state = 0;
    if (reason & ER_NESTED) return KEY_INTERRUPTED;
    if (reason & ER_REVIEW) return KEY_BUTTON;
    scr_object* c = w->focus;
    if (reason & (4 | ER_KEY)) {
        // With the focus unchanged the key is the answer. If it moved, the caller gets the new
        // object's place first, and the key is not fetched.
        if (!c || c == chosen) return key_get();
        clicked_object(c);
        return KEY_FOCUS_MOVED;
    }
    if ((reason & ER_CLICKED) && c && c->kind == SK_BUTTON) {
        // The button offered at the start gives up its look when another one was clicked.
        if (chosen != c && (chosen->flags & B_STATE)) {
            chosen->flags &= ~B_STATE;
            if (chosen->control) apply_colours(chosen), control_of(chosen)->update();
        }
        // KEY_BUTTON does not say which button it was; the caller finds its id in mouse_obj_id.
        clicked_object(c);
        // The button chosen leads the pop-up menu of a hidden window chosen from next.
        gui_popup_anchor(c);
        return KEY_BUTTON;
    }
    return -1;
}

// ---- field entry on a check box or radio button

int qt_gui::check_input(scr_object* o) {
    QWidget* c = control_of(o);
    term_window* t = o->window ? term_of(o->window) : nullptr;
    // An object whose control is the terminal itself has no widget to take entry.
    if (!c || !t || c == t) return -1;
    scr_window* w = o->window;
    if (t->frame) t->frame->show();
    t->show();
    if (scr_input_window != w) gui_set_input_window(w, 0);
    scr_object* before = w->focus;
    w->focus = o;
    if (before && before != o && before->control) apply_colours(before);
    c->setFocus();
    // IM_EDIT lets entry_event accept clicks on the box, and IM_BUTTONS lets push buttons be
    // pressed meanwhile.
    constexpr uint32_t CHECK_MODE = IM_BUTTONS | IM_EDIT | IM_CHARS | IM_MOUSE_POS | IM_CONTROL;
    input_mode = CHECK_MODE;
    key_state = 0;
    // Pasted text: its first character is the answer, the line's end moves on.
    if (paste_at_ < paste_.size() && key_ring_read == key_ring_write) {
        // Pasting "Yes\nNo" queues 'Y' and 10 and skips the rest of the line, leaving "No" for the
        // next field. An empty line queues just the 10. Keys already in the ring go first and
        // leave the paste alone.
        unsigned char first = (unsigned char)paste_[paste_at_];
        if (first >= 32) key_append_raw(first);
        while (paste_at_ < paste_.size() && paste_[paste_at_] != '\n' && paste_[paste_at_] != '\t') ++paste_at_;
        if (paste_at_ < paste_.size()) {
            ++paste_at_;
            key_append_raw(10);
        }
        if (paste_at_ >= paste_.size()) paste_.clear(), paste_at_ = 0;
    }
    // With a key waiting, the loop below is skipped and key_get returns the key at the end.
    if (key_ring_read != key_ring_write) key_state |= 4;
    uint32_t mine = ++key_wait_count;
    while (key_state == 0) {
        if (!app_pump()) {
            input_mode = 0;
            return -1;
        }
        if (key_wait_count != mine) key_state |= ER_NESTED;
        else {
            if (scr_input_window != w) gui_set_input_window(w, 0);
            input_mode = CHECK_MODE;
        }
    }
    input_mode = 0;
    uint32_t reason = key_state;
    key_state = 0;
    if (reason & ER_NESTED) return KEY_INTERRUPTED;
    scr_object* cur = w->focus;
    w->focus = nullptr;
    t->setFocus();
    if (reason & ER_REVIEW) return KEY_BUTTON;
    if ((reason & (ER_CLICKED | ER_FOCUS)) && cur) {
        clicked_object(cur);
        // A click on the box itself or on a push button gives KEY_BUTTON, one on another object
        // KEY_MOUSE_POS; the stored id tells them apart.
        return cur == o || cur->kind == SK_BUTTON ? KEY_BUTTON : KEY_MOUSE_POS;
    }
    if (reason & (4 | ER_KEY)) return key_get();
    // Other end reasons, such as ER_ENDED, give 0.
    return 0;
}
