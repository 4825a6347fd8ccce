// Click-to-copy: after the user arms it, the next click on a text, an entry field or a push
// button copies that object's text to the clipboard; the object flashes (its colours swapped)
// until the mouse button is released. A password-echo field is never copied.
#include "screen/gui/qt_gui.h"

#include "screen/gui/edit_control.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

bool qt_gui::clip_copy_text(scr_object* o, bool flash) {
    copy_armed_ = false;
    if (!o || !o->control || !o->window) {
        beep();
        return false;
    }
    if (o->kind == SK_ENTRY && (o->flags & SO_PASSWORD_ECHO)) {
        beep();
        return false;
    }
    term_window* t = term_of(o->window);
    QWidget* c = control_of(o);
    QString text;
    if (c == t || o->kind == SK_TEXT) text = q_text(painted_text(o));
    else if (is_edit(c)) text = edit_text(c);
    else if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text();
    else {
        beep();
        return false;
    }
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip) {
        beep();
        return false;
    }
    if (flash) {
        flashed_ = o;
        flash_widget_ = c;
        apply_colours(o);
        c->update();
    }
    clip->setText(text);
    return true;
}

bool qt_gui::clip_copy_at(scr_window* w, QPoint p) {
    copy_armed_ = false;
    for (scr_object* o = w->oldest; o; o = o->newer)
        if (o->kind == SK_TEXT && o->control == w->term && object_rect(o).adjusted(0, 0, 1, 1).contains(p))
            return clip_copy_text(o, true);
    return false;
}

void qt_gui::clip_copy_end() {
    auto* o = const_cast<scr_object*>(flashed_);
    flashed_ = nullptr;
    if (o && o->control) apply_colours(o);
    if (flash_widget_) flash_widget_->update();
    flash_widget_ = nullptr;
}
