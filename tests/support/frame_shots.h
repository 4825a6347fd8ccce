// For the test programs that drive a program in the shell's main frame under the offscreen
// platform: the frame, where keys go, and what a screen window paints.
#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QStringList>
#include <QWidget>

#include <string>

#include "screen/gui.h"
#include "screen/gui/qt_gui.h"
#include "screen/screen.h"

// The shown main frame, or null.
inline QWidget* shown_frame() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
    return nullptr;
}

// Where a typed key goes: the open pop-up, the focus widget, the active window, else the frame.
inline QWidget* key_target() {
    if (QWidget* w = QApplication::activePopupWidget()) return w;
    if (QWidget* w = QApplication::focusWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return shown_frame();
}

// The texts the screen window shown in the widget (a terminal window) paints, oldest object
// first; empty for any other widget.
inline QStringList painted_texts(QWidget* widget) {
    QStringList texts;
    auto* gui = dynamic_cast<qt_gui*>(gui_get_backend());
    auto* term = dynamic_cast<term_window*>(widget);
    if (!gui || !term || !term->window()) return texts;
    for (const scr_object* o = term->window()->oldest; o; o = o->newer)
        if (std::string t = gui->painted_text(o); !t.empty()) texts << QString::fromLatin1(t.c_str());
    return texts;
}
