// spoolkeeper's hooks: its boxes are the toolkit's message boxes, captioned by the caller.
#include "shell/viewer/spoolkeeper/hooks.h"

#include "shell/viewer/spoolkeeper/keeper.h"

#include <QMessageBox>

namespace {
bool window_box(const std::string& caption, const std::string& text, bool question) {
    QMessageBox box;
    box.setWindowTitle(QString::fromLatin1(caption.c_str()));
    box.setText(QString::fromLatin1(text.c_str()));
    if (!question) return box.exec(), true;
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
}  // namespace

void install_program_hooks() { keeper_box = window_box; }
