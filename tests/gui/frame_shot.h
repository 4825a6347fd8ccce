// A picture of the main frame for a person to look at (a build artifact under TVX_ARTIFACTS),
// taken once the event loop runs a screen, with the texts of the frame's push buttons.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"

struct frame_shot {
    bool taken = false;   // the picture was saved
    QStringList buttons;  // the push buttons' texts
};

// Once the loop runs: saves the frame as <name>.png, notes the buttons, then types Home to
// leave the screen.
inline void shoot_frame_when_shown(qt_gui* gui, const std::string& name, frame_shot& shot) {
    QTimer::singleShot(0, qApp, [gui, name, &shot] {
        QDir().mkpath(TVX_ARTIFACTS);
        QPixmap picture = gui->frame().grab();
        EXPECT_FALSE(picture.isNull());
        shot.taken = picture.save(QString(TVX_ARTIFACTS) + "/" + QString::fromStdString(name) + ".png");
        for (QPushButton* b : gui->frame().findChildren<QPushButton*>()) shot.buttons << b->text();
        gui_push_key(KEY_HOME);
    });
}
